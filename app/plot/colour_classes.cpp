/*
 * Tries round steps from finest to coarsest, 0.01 to 5 000 000, and takes the first that needs no
 * more than kColourClassesMax classes. For example, lo -3 and hi 20 reject step 1 (23 classes) and
 * take step 2: lo -4, 12 classes.
 */
#include "app/plot/colour_classes.h"

namespace depthseries {

ColourClasses colour_classes(double lo, double hi) {
  constexpr double kMantissas[] = {1.0, 2.0, 2.5, 5.0};
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = hi = 0.0;
  // Kept when no step fits. It gives two classes of 1 °C about 0.
  ColourClasses c{-1.0, 1.0, 2};
  for (int power = -2; power <= 6; ++power) {
    for (double m : kMantissas) {
      double step = m * std::pow(10.0, power);
      // Edges are whole multiples of the step: 0 °C is one of them.
      double below = std::min(std::floor(lo / step), -1.0);
      double above = std::max(std::ceil(hi / step), 1.0);
      if (above - below <= kColourClassesMax) {
        c.step = step;
        c.lo = below * step;
        c.count = static_cast<int>(above - below);
        return c;
      }
    }
  }
  return c;
}

}  // namespace depthseries
