#include "app/plot/figure_controls.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace depthseries {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

}  // namespace

FigureControls::FigureControls()
    : colour_min(kNan),
      colour_max(kNan),
      depth_top(kNan),
      depth_bottom(kNan),
      time_from(kNan),
      time_to(kNan) {}

void figure_limits(const FigureControls& f, double* top, double* bottom, double* lo, double* hi) {
  if (std::isfinite(f.depth_top)) {
    *top = f.depth_top;
    *bottom = f.depth_bottom;
  }
  if (std::isfinite(f.colour_min)) {
    *lo = f.colour_min;
    *hi = f.colour_max;
  }
}

bool figure_takes_time(const FigureControls& f, double seconds) {
  return !(seconds < f.time_from) && !(seconds > f.time_to);
}

const char* figure_no_steps_text(const FigureControls& f, char* out, std::size_t cap) {
  // Under a time window the profile may well have steps, only none in it.
  // Short enough for the narrowest plot area; the window is the user's own.
  std::snprintf(out, cap, "%s",
                std::isfinite(f.time_from) ? "no time step within --time-range"
                                           : "no time steps in the profile");
  return out;
}

}  // namespace depthseries
