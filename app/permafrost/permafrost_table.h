// The permafrost table of a year: the top of the ground that stayed at or
// below 0 °C through this year and the year before.
#pragma once

#include <optional>

namespace depthseries {

// P = the larger of this year's and the year before's maximum at each node
// (0..n-1, top first): the top node's depth when P there is at or below the
// melting point; else the first crossing going down, interpolated; none when
// P is above it at every node (no permafrost within the profile). NaN when a
// temperature it depends on is not a number.
std::optional<double> permafrost_table(const double* depth, const double* this_max,
                                       const double* before_max, int n);

}  // namespace depthseries
