// A depth as the command line takes it: exactly one number in the console's
// number forms (0.5, .5, 5e-1, 5d-1), converted as the console converts it,
// and the decimals that name its depth series file.
#pragma once

#include <cstddef>

namespace depthseries {

// False for anything but one such number (blanks, a unit, a repeat count, a
// second value, a null value).
bool parse_depth_text(const char* text, std::size_t length, double* depth);

// Decimals in the file name of depths[k]: three, or more where three would
// give another of the depths the same name (0.1 and 0.1004 make 0.1000 and
// 0.1004). Equal depths do not count: they are refused before.
int depth_name_decimals(const double* depths, int count, int k);

}  // namespace depthseries
