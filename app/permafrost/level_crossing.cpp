/*
 * Walks node values from the top down to the first one at or below a level, and interpolates the
 * depth linearly between that node and the one above it.
 */
#include "app/permafrost/level_crossing.h"

#include <cmath>

namespace depthseries {

double crossing_depth(double z_above, double z_below, double v_above, double v_below,
                      double level) {
  // Example: z 1 and 2, v 2 and -2, level 0 gives 1 + 2·1/4 = 1.5.
  return z_above + (v_above - level) * (z_below - z_above) / (v_above - v_below);
}

Crossing first_fall(const double* z, const double* v, int n, double level) {
  // With no nodes, or a NaN at the top, nothing is known, so the result is kUnknown.
  if (n <= 0 || std::isnan(v[0])) return {Fall::kUnknown, 0, 0.0};
  if (v[0] <= level) return {Fall::kAtTop, 0, z[0]};
  for (int i = 1; i < n; ++i) {
    if (std::isnan(v[i])) return {Fall::kUnknown, 0, 0.0};
    // v[i-1] is above the level (else the walk had stopped there).
    if (v[i] <= level)
      return {Fall::kBetween, i - 1, crossing_depth(z[i - 1], z[i], v[i - 1], v[i], level)};
  }
  return {Fall::kNever, n - 1, z[n - 1]};
}

}  // namespace depthseries
