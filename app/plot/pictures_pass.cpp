#include "app/plot/pictures_pass.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "recordio/platform/platform.h"

#ifdef DEPTHSERIES_HAVE_PLPLOT
#include "app/plot/section_picture.h"
#include "app/plot/series_picture.h"
#include "app/plot/trumpet_picture.h"
#endif

namespace depthseries {

OutputProblem PicturesOutput::open() {
  const PictureRequests& requests = requests_;
  for (int k = 0; k < requests.count; ++k) {
    const char* name = requests.items[k].name;
    // Opened here and again to draw, a FIFO would wait for a second reader.
    if (platform_names_pipe(name))
      return {kCondOpenFailure, kFirstPictureUnit + k, name, 0,
              "cannot write the picture: a picture does not go to a pipe"};
    std::error_code ignored;
    bool existed = std::filesystem::exists(name, ignored);
    // Appending writes nothing and leaves the content as it was.
    std::FILE* f = std::fopen(name, "ab");
    if (!f) {
      std::snprintf(note_, sizeof note_, "cannot write the picture: %s", std::strerror(errno));
      return {kCondOpenFailure, kFirstPictureUnit + k, name, 0, note_};
    }
    std::fclose(f);
    if (!existed) std::filesystem::remove(name, ignored);
  }
  return {};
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

OutputProblem PicturesOutput::begin(const ProfileHeader& header) {
  const PictureRequests& requests = requests_;
  const int node_count = header.node_count;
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
  if (state.section) section_start(&state.section_data, node_count, profile_);
  if (state.series) series_start(&state.series_data, depths_, depth_count_, profile_);
  if (state.trumpet) trumpet_start(&state.trumpet_data, node_count, profile_);
  return {};
}

OutputProblem PicturesOutput::step(const Step& step) {
  double seconds = 60.0 * static_cast<double>(step.time.minutes);
  if (!figure_takes_time(state.requests.figure, seconds)) return {};
  if (state.section) section_step(&state.section_data, step.block, step.node_count, seconds);
  if (state.series) series_step(&state.series_data, step.samples, step.found, seconds);
  if (state.trumpet) trumpet_step(&state.trumpet_data, step.block, step.node_count, step.time);
  return {};
}

OutputProblem PicturesOutput::end() {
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
  return {};
}

#else

// Without the plotting library the command line refuses every picture.
OutputProblem PicturesOutput::begin(const ProfileHeader&) { return {}; }
OutputProblem PicturesOutput::step(const Step&) { return {}; }
OutputProblem PicturesOutput::end() { return {}; }

#endif

}  // namespace depthseries
