// A depth as the command line takes it: exactly one number in the console's
// number forms (0.5, .5, 5e-1, 5d-1), converted as the console converts it.
#pragma once

#include <cstddef>

namespace depthseries {

// False for anything but one such number (blanks, a unit, a repeat count, a
// second value, a null value).
bool parse_depth_text(const char* text, std::size_t length, double* depth);

}  // namespace depthseries
