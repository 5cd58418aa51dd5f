// The figure controls shared by every picture of a run: page size, title,
// fixed colour limits and the depth and time windows. Zero sizes and NaN
// limits mean "from the data" (or the format's default).
#pragma once

#include <cstddef>
#include <cstdint>

namespace depthseries {

constexpr std::size_t kPlotTitleMax = 200;
// A side of a picture, in pixels or points: a PNG of 10 000 x 10 000 pixels
// already takes some 400 MB while it is drawn.
constexpr int kPlotSizeMax = 10000;
// The trumpet's years a run may name (as many as it tells apart).
constexpr int kTrumpetYearsMax = 10;

struct FigureControls {
  int width = 0, height = 0;  // pixels for PNG, points for SVG and PDF
  char title[kPlotTitleMax + 1] = {};
  double colour_min, colour_max;   // °C
  double depth_top, depth_bottom;  // m
  double time_from, time_to;       // seconds since 1970
  // The trumpet's years; none: the last complete ones.
  std::int32_t trumpet_years[kTrumpetYearsMax] = {};
  int trumpet_year_count = 0;
  FigureControls();
};

// The depth window and the temperature limits (°C) the figure fixes, in
// the place of those from the data.
void figure_limits(const FigureControls& f, double* top, double* bottom, double* lo, double* hi);

// Whether a step at `seconds` is inside the time window.
bool figure_takes_time(const FigureControls& f, double seconds);

// What a picture without a time step says: none in the profile, or none in
// the time window. Returns out.
const char* figure_no_steps_text(const FigureControls& f, char* out, std::size_t cap);

}  // namespace depthseries
