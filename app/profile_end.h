// How the pass over the profile ended, in the scripted form's words: a row
// out of place ends the run, a cut-off end is a warning.
#pragma once

#include <cstddef>

#include "profile/profile_reader.h"

namespace depthseries {

// Exit status of a run ended by a row out of place in its block (a node
// number or a time that does not fit: often a header's node count that does
// not match the file). No output is left under its final name.
constexpr int kBlockMismatchStatus = 5;

// The line that ends the run when the pass ended on a row out of place:
// "FILE, line L: node F of the step T where node E of ... was expected: ...".
// False (and nothing written) for any other end. The reader's unit is still
// connected.
[[nodiscard]] bool describe_block_mismatch(const ProfileReader& reader, char* line,
                                           std::size_t size);

// The warning of a profile that ends inside a time step or in blank lines,
// naming the lines left out and the last complete time step. False (and
// nothing written) for a whole file. The reader's unit is still connected.
[[nodiscard]] bool describe_cut_end(const ProfileReader& reader, char* line, std::size_t size);

}  // namespace depthseries
