// The scripted form's line for a file that cannot be opened, in the user's
// words: "NAME: what went wrong (the system's reason); hint".
#pragma once

#include <cstddef>

namespace depthseries {

// Writes the line's text (no tag, no line end) into out; returns its length.
// system_error: the system's code of the refusal, or 0 when there is none.
std::size_t file_diagnostic_text(char* out, std::size_t cap, int number, const char* name,
                                 int system_error);

}  // namespace depthseries
