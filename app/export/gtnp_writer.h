// The GTN-P ground temperature CSV, the permafrost networks' exchange form:
// a header "Date/Depth,<depth>,..." in metres, then one row a time step with
// its time ("YYYY-MM-DD HH:MM:SS") and the temperature in °C at each depth,
// rounded to three decimals, -999 where the step does not bracket the depth.
#pragma once

#include <cstddef>

#include "profile/profile_types.h"

namespace depthseries {

// The header line with its LF; returns its length. `out` has room for
// 16 + count * kCsvRealMax characters.
std::size_t gtnp_header(char* out, const double* depths, int count);

// One row with its LF; returns its length. `out` has room for
// 24 + count * 16 characters.
std::size_t gtnp_row(char* out, const NodeRow& first, const DepthSample* samples, const bool* found,
                     int count);

}  // namespace depthseries
