#include "app/plot/pictures_pass.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"
#include "recordio/platform/platform.h"

#ifdef DEPTHSERIES_HAVE_PLPLOT
#include "app/permafrost/step_time.h"
#include "app/plot/section_picture.h"
#include "app/plot/series_picture.h"
#include "app/plot/trumpet_picture.h"
#endif

namespace depthseries {

void pictures_check(const PictureRequests& requests) {
  for (int k = 0; k < requests.count; ++k) {
    const char* name = requests.items[k].name;
    // Opened here and again to draw, a FIFO would wait for a second reader.
    if (platform_names_pipe(name))
      raise_severe_with_note(kCondOpenFailure, kFirstPictureUnit + k, name,
                             "cannot write the picture: a picture does not go to a pipe");
    std::error_code ignored;
    bool existed = std::filesystem::exists(name, ignored);
    // Appending writes nothing and leaves the content as it was.
    std::FILE* f = std::fopen(name, "ab");
    if (!f) {
      char note[300];
      std::snprintf(note, sizeof note, "cannot write the picture: %s", std::strerror(errno));
      raise_severe_with_note(kCondOpenFailure, kFirstPictureUnit + k, name, note);
    }
    std::fclose(f);
    if (!existed) std::filesystem::remove(name, ignored);
  }
}

#ifdef DEPTHSERIES_HAVE_PLPLOT

namespace {

struct PicturesState {
  PictureRequests requests;
  bool section, series, trumpet;
  SectionPicture section_data;
  SeriesPicture series_data;
  TrumpetPicture trumpet_data;
};

PicturesState state;

}  // namespace

void pictures_begin(const PictureRequests& requests, int node_count, const char* profile_name,
                    const double* depths, int depth_count) {
  state.requests = requests;
  state.section = state.series = state.trumpet = false;
  for (int k = 0; k < requests.count; ++k) {
    switch (requests.items[k].kind) {
      case PictureKind::kSection:
        state.section = true;
        break;
      case PictureKind::kSeries:
        state.series = true;
        break;
      case PictureKind::kTrumpet:
        state.trumpet = true;
        break;
    }
  }
  if (state.section) section_start(&state.section_data, node_count, profile_name);
  if (state.series) series_start(&state.series_data, depths, depth_count, profile_name);
  if (state.trumpet) trumpet_start(&state.trumpet_data, node_count, profile_name);
}

void pictures_block(ProfileBlock& block, int node_count) {
  const NodeRow& top = block.rows[1];
  double seconds = 60.0 * static_cast<double>(step_minutes(top));
  if (!figure_takes_time(state.requests.figure, seconds)) return;
  if (state.section) section_step(&state.section_data, block, node_count, seconds);
  if (state.series) series_step(&state.series_data, block, node_count, seconds);
  if (state.trumpet) trumpet_step(&state.trumpet_data, block, node_count, step_stamp(top));
}

void pictures_end() {
  if (state.trumpet) trumpet_finish(&state.trumpet_data);
  for (int k = 0; k < state.requests.count; ++k) {
    const PictureRequest& r = state.requests.items[k];
    int unit = kFirstPictureUnit + k;
    switch (r.kind) {
      case PictureKind::kSection:
        section_draw(state.section_data, r, state.requests.figure, unit);
        break;
      case PictureKind::kSeries:
        series_draw(state.series_data, r, state.requests.figure, unit);
        break;
      case PictureKind::kTrumpet:
        trumpet_draw(state.trumpet_data, r, state.requests.figure, unit);
        break;
    }
  }
}

#else

// Without the plotting library the command line refuses every picture.
void pictures_begin(const PictureRequests&, int, const char*, const double*, int) {}
void pictures_block(ProfileBlock&, int) {}
void pictures_end() {}

#endif

}  // namespace depthseries
