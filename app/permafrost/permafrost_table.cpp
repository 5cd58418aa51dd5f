/*
 * Merges this year's and the year before's maxima node by node (NaN where either is NaN), then
 * reports where that profile first falls to the melting point going down: a depth, none, or NaN.
 */
#include "app/permafrost/permafrost_table.h"

#include <cmath>
#include <limits>
#include <vector>

#include "app/permafrost/level_crossing.h"
#include "app/permafrost/thaw_depth.h"

namespace depthseries {

std::optional<double> permafrost_table(const double* depth, const double* this_max,
                                       const double* before_max, int n) {
  // A non-positive n gives an empty vector, so the merge loop runs no times.
  std::vector<double> both(static_cast<std::size_t>(n > 0 ? n : 0));
  for (std::size_t i = 0; i < both.size(); ++i) {
    double a = this_max[i], b = before_max[i];
    both[i] =
        std::isnan(a) || std::isnan(b) ? std::numeric_limits<double>::quiet_NaN() : (a > b ? a : b);
  }
  Crossing c = first_fall(depth, both.data(), n, kMeltingPointK);
  switch (c.kind) {
    case Fall::kAtTop:
    case Fall::kBetween:
      return c.depth_m;
    case Fall::kNever:
      return std::nullopt;
    case Fall::kUnknown:
      break;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace depthseries
