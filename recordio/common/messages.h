// The message catalogue, made from the list of conditions in conditions.h.
#pragma once

#include <cstdint>

namespace depthseries {

// The text with "%d" (unit number) and "%s" (channel or event name) inserts;
// nullptr for a number the catalogue does not hold.
const char* message_text(int number);

// The 32-bit code of a condition: its severity bits and its number (severe
// for a number the catalogue does not hold).
std::uint32_t condition_code(int number);

}  // namespace depthseries
