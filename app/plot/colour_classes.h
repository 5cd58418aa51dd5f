// The section's colour classes: a round step (1, 2, 2.5 or 5 times a power
// of ten, °C) with 0 °C always on an edge, so that each class is a range a
// reader can name and the two sides of 0 °C are alike.
#pragma once

#include <algorithm>
#include <cmath>

namespace depthseries {

constexpr int kColourClassesMax = 16;

struct ColourClasses {
  double lo;    // lowest edge, a multiple of step, below 0
  double step;  // class width
  int count;    // classes; edges lo, lo + step, ..., lo + count * step
  double edge(int k) const { return lo + k * step; }
  double hi() const { return edge(count); }
  // The class of a temperature; values beyond the ends take the end class.
  int of(double celsius) const {
    int k = static_cast<int>(std::floor((celsius - lo) / step));
    return std::clamp(k, 0, count - 1);
  }
};

// Classes covering [lo, hi] (°C) with the smallest round step that needs no
// more than kColourClassesMax of them; at least one class each side of 0 °C.
ColourClasses colour_classes(double lo, double hi);

}  // namespace depthseries
