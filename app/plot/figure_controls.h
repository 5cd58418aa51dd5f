// The figure controls shared by every picture of a run: page size, title,
// fixed colour limits and the depth and time windows. Zero sizes and NaN
// limits mean "from the data" (or the format's default).
#pragma once

#include <cstddef>

namespace depthseries {

constexpr std::size_t kPlotTitleMax = 200;

enum class FigureOption { kSize, kTitle, kColourRange, kDepthRange, kTimeRange };

struct FigureControls {
  int width = 0, height = 0;  // pixels for PNG, points for SVG and PDF
  char title[kPlotTitleMax + 1] = {};
  double colour_min, colour_max;   // °C
  double depth_top, depth_bottom;  // m
  double time_from, time_to;       // seconds since 1970
  FigureControls();
};

// Takes one option's value into *f. On a wrong value returns false with *why
// set to what is wrong (for the usage error).
bool parse_figure_option(FigureOption option, const char* value, FigureControls* f,
                         const char** why);

// The depth window and the temperature limits (°C) the figure fixes, in
// the place of those from the data.
void figure_limits(const FigureControls& f, double* top, double* bottom, double* lo, double* hi);

// Whether a step at `seconds` is inside the time window.
bool figure_takes_time(const FigureControls& f, double seconds);

}  // namespace depthseries
