/*
 * Finds, with first_fall, where the year's range first falls to the threshold going down, and
 * interpolates the yearly mean linearly to that depth.
 */
#include "app/permafrost/zero_amplitude.h"

#include <limits>

#include "app/permafrost/level_crossing.h"

namespace depthseries {

ZeroAmplitude zero_amplitude(const double* depth, const double* range, const double* mean, int n,
                             double threshold_k) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  Crossing c = first_fall(depth, range, n, threshold_k);
  switch (c.kind) {
    case Fall::kAtTop:
      return {c.depth_m, mean[0]};
    case Fall::kBetween: {
      int i = c.node;
      // E.g. nodes at 5 m and 10 m with the crossing at 7 m give 0.4.
      double share = (c.depth_m - depth[i]) / (depth[i + 1] - depth[i]);
      return {c.depth_m, mean[i] + share * (mean[i + 1] - mean[i])};
    }
    case Fall::kNever:
      return {std::nullopt, std::nullopt};
    case Fall::kUnknown:
      break;
  }
  // An unknown crossing gives NaN for both values, unlike kNever, which gives none.
  return {nan, nan};
}

}  // namespace depthseries
