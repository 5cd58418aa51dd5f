// Text as the plotting library takes it: '#' starts its escapes, and a byte
// that is not UTF-8 makes it drop the whole text without a word.
#pragma once

#include <cstddef>

namespace depthseries {

// Copies text into out (cap bytes, NUL-terminated) with every '#' doubled
// and every byte that does not belong to a well-formed UTF-8 character
// replaced by U+FFFD, the replacement character. Whole characters only: a
// text that does not fit is cut before the first that does not.
void canvas_escape(const char* text, char* out, std::size_t cap);

}  // namespace depthseries
