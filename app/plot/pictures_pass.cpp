/*
 * Runs the requested pictures alongside one pass over the profile. open prepares and opens each
 * picture's file, begin starts only the picture kinds that were asked for, step feeds each time
 * step to them, and end draws every picture into its file. State holds one gathered set of data
 * per kind, shared by all pictures of that kind. It also holds the depth span of the nodes and the
 * talik years. end needs what the steps gathered, so the calls go open, begin, step, end. Without
 * the plotting library, begin, step and end do nothing.
 */
#include "app/plot/pictures_pass.h"

#ifdef DEPTHSERIES_HAVE_PLPLOT
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/output/csv_fields.h"
#include "app/plot/canvas.h"
#include "app/plot/section_picture.h"
#include "app/plot/series_picture.h"
#include "app/plot/talik_years.h"
#include "app/plot/trumpet_picture.h"
#include "recordio/ending/termination.h"
#endif

namespace depthseries {

// Picture k writes to unit kFirstPictureUnit + k. The first problem stops the loop, and the later
// files stay unopened.
OutputProblem PicturesOutput::open() {
  for (int k = 0; k < requests_.count; ++k) {
    if (OutputProblem p =
            files_[k].prepare(requests_.items[k].name, kFirstPictureUnit + k, commit_))
      return p;
    if (OutputProblem p = files_[k].open()) return p;
  }
  return {};
}

#ifdef DEPTHSERIES_HAVE_PLPLOT

struct PicturesOutput::State {
  bool section = false, series = false, trumpet = false;
  SectionPicture section_data;
  SeriesPicture series_data;
  TrumpetPicture trumpet_data;
  // The depths of the profile's nodes over every step, for the depth window.
  bool have_span = false;
  double span_top = 0.0, span_bottom = 0.0;
  TalikYears taliks;  // for the section and the trumpet, from every step
};

namespace {

// An unset window has NaN limits, and every comparison with NaN is false, so it holds every depth.
bool window_holds(const FigureControls& f, double depth) {
  return !(depth < f.depth_top) && !(depth > f.depth_bottom);
}

// A depth window that holds nothing a picture would show: drawn as asked
// (an empty plot area), and said once on standard error, with what there is.
void warn_empty_depth_window(const FigureControls& f, bool nodes, bool have_span, double top,
                             double bottom, const double* depths, int depth_count, bool series) {
  // A NaN top stands for no depth window, which cannot be empty.
  if (!std::isfinite(f.depth_top)) return;
  char from[kCsvRealMax], to[kCsvRealMax], a[kCsvRealMax], b[kCsvRealMax];
  format_shortest_real(from, f.depth_top);
  format_shortest_real(to, f.depth_bottom);
  char line[400];
  // The window misses the nodes when it ends above the shallowest node or starts below the
  // deepest. For example, a window of 20:30 misses nodes that run from 0 m to 15 m.
  if (nodes && have_span && (f.depth_bottom < top || f.depth_top > bottom)) {
    format_shortest_real(a, top);
    format_shortest_real(b, bottom);
    std::snprintf(line, sizeof line,
                  "warning: --depth-range %s:%s lies outside the profile, whose nodes run from "
                  "%s m to %s m: the section and trumpet pictures show no data",
                  from, to, a, b);
    write_tagged_line(line);
  }
  if (!series) return;
  // One requested depth inside the window is enough to say nothing.
  for (int k = 0; k < depth_count; ++k)
    if (window_holds(f, depths[k])) return;
  std::snprintf(line, sizeof line,
                "warning: --depth-range %s:%s holds none of the depths given: the series "
                "pictures show no data",
                from, to);
  write_tagged_line(line);
}

}  // namespace

OutputProblem PicturesOutput::begin(const ProfileHeader& header) {
  const PictureRequests& requests = requests_;
  const int node_count = header.node_count;
  State& state = *state_;
  state.section = state.series = state.trumpet = false;
  // The columns of the widest picture of each kind.
  int section_columns = 0, series_columns = 0;
  // Each kind is started once, sized for its widest picture. For example, section pictures of 300
  // and 800 plot columns both start the section with 800 columns.
  for (int k = 0; k < requests.count; ++k) {
    int columns = canvas_plot_columns(requests.items[k], requests.figure);
    switch (requests.items[k].kind) {
      case PictureKind::kSection:
        state.section = true;
        section_columns = std::max(section_columns, columns);
        break;
      case PictureKind::kSeries:
        state.series = true;
        series_columns = std::max(series_columns, columns);
        break;
      case PictureKind::kTrumpet:
        state.trumpet = true;
        break;
    }
  }
  // Only the requested kinds are started, and step feeds only those.
  if (state.section) section_start(&state.section_data, node_count, profile_, section_columns);
  if (state.series)
    series_start(&state.series_data, depths_, depth_count_, profile_, series_columns);
  if (state.trumpet) {
    trumpet_start(&state.trumpet_data, node_count, profile_);
    trumpet_pick_years(&state.trumpet_data, requests.figure.trumpet_years,
                       requests.figure.trumpet_year_count);
  }
  // Reset so that the talik gathering begins afresh with this profile's steps.
  state.taliks.begun = false;
  return {};
}

OutputProblem PicturesOutput::step(const Step& step) {
  State& state = *state_;
  // rows[1] and rows[node_count] are taken as the end nodes. The span covers the nodes of every
  // step, including steps outside the time window.
  for (double depth : {step.block.rows[1].depth, step.block.rows[step.node_count].depth}) {
    if (!state.have_span || depth < state.span_top) state.span_top = depth;
    if (!state.have_span || depth > state.span_bottom) state.span_bottom = depth;
    state.have_span = true;
  }
  // The step's time is in minutes, and the pictures take seconds.
  double seconds = 60.0 * static_cast<double>(step.time.minutes);
  // A talik is a year's: read from every step, drawn within the window.
  if (state.section || state.trumpet)
    talik_years_step(&state.taliks, step.block, step.node_count, step.time);
  // Steps outside the time window stop here, after the span and the taliks have taken them.
  if (!figure_takes_time(requests_.figure, seconds)) return {};
  if (state.section) section_step(&state.section_data, step.block, step.node_count, seconds);
  if (state.series) series_step(&state.series_data, step.samples, step.found, seconds);
  if (state.trumpet) trumpet_step(&state.trumpet_data, step.block, step.node_count, step.time);
  return {};
}

OutputProblem PicturesOutput::end() {
  State& state = *state_;
  // The warning goes out before drawing, and the pictures are still drawn as asked.
  warn_empty_depth_window(requests_.figure, state.section || state.trumpet, state.have_span,
                          state.span_top, state.span_bottom, depths_, depth_count_, state.series);
  // The trumpet is finished before any picture is drawn.
  if (state.trumpet) trumpet_finish(&state.trumpet_data);
  talik_years_finish(&state.taliks);
  // Both kinds point at the one TalikYears in State, which lives as long as their data.
  state.section_data.taliks = &state.taliks;
  state.trumpet_data.taliks = &state.taliks;
  for (int k = 0; k < requests_.count; ++k) {
    const PictureRequest& r = requests_.items[k];
    int unit = kFirstPictureUnit + k;
    // The canvas draws into this picture's file only during its draw and is detached right after.
    // A canvas problem or a failed finish stops the remaining pictures.
    canvas_draw_into(&files_[k]);
    switch (r.kind) {
      case PictureKind::kSection:
        section_draw(state.section_data, r, requests_.figure, unit);
        break;
      case PictureKind::kSeries:
        series_draw(state.series_data, r, requests_.figure, unit);
        break;
      case PictureKind::kTrumpet:
        trumpet_draw(state.trumpet_data, r, requests_.figure, unit);
        break;
    }
    canvas_draw_into(nullptr);
    if (OutputProblem p = canvas_problem()) return p;
    if (OutputProblem p = files_[k].finish()) return p;
  }
  return {};
}

#else

// Without the plotting library the command line refuses every picture.
struct PicturesOutput::State {};

// These stubs succeed and do nothing, while open, above, still opens each file.
OutputProblem PicturesOutput::begin(const ProfileHeader&) { return {}; }
OutputProblem PicturesOutput::step(const Step&) { return {}; }
OutputProblem PicturesOutput::end() { return {}; }

#endif

// State is created here, so begin, step and end can use state_ without checking it.
PicturesOutput::PicturesOutput(const PictureRequests& requests, const char* profile_name,
                               const double* depths, int depth_count, OutputCommit* commit)
    : requests_(requests),
      profile_(profile_name),
      depths_(depths),
      depth_count_(depth_count),
      commit_(commit),
      state_(std::make_unique<State>()) {}

// Defined here, where State is a complete type, because std::unique_ptr needs the full type to
// delete it.
PicturesOutput::~PicturesOutput() = default;

}  // namespace depthseries
