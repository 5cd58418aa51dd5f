// The scripted form's line for a file that cannot be opened, in the user's
// words: "NAME: what went wrong (the system's reason); hint".
#pragma once

#include <cstddef>

namespace depthseries {

// Writes the line's text (no tag, no line end) into out; returns its length.
// system_error: the system's code of the refusal, or 0 when there is none.
std::size_t file_diagnostic_text(char* out, std::size_t cap, int number, const char* name,
                                 int system_error);

// Bytes from a file made fit for a terminal line: a control byte, a byte
// above 0x7E and the backslash itself come as \xHH (\\ for the backslash),
// so that a diagnostic quoting a bad field can neither move the cursor nor
// hide what is there. Writes NUL-terminated text into out, cut at a whole
// escape where cap is short; returns its length.
std::size_t escape_for_terminal(char* out, std::size_t cap, const char* bytes, std::size_t n);

}  // namespace depthseries
