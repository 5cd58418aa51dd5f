// An output file written under a temporary name beside its final name and
// renamed into place only once all of it is written: a run that fails or is
// interrupted midway leaves nothing under the final name, and a file there
// from an earlier run keeps its content.
#pragma once

#include <cstddef>

#include "recordio/platform/platform.h"

namespace depthseries {

// Room for a temporary name: the final name and a suffix.
constexpr std::size_t kPendingNameMax = 1100;

// Where the bytes of final_path go. A folder named as the file ends the run
// (condition 9, as for a depth series file).
enum class PendingTarget {
  kTemporary,  // *temp names a fresh file beside final_path, removed unless committed
  kDirect,     // final_path is a device or a pipe: written as it is, no renaming
};
PendingTarget pending_file_begin(const char* final_path, int unit, char* temp);

// The open handle of the temporary file, closed before it is removed at a
// failed end (a system that cannot remove an open file would keep it).
// kNoHandle once the writer has closed it.
void pending_file_hold(PlatformHandle h);

// Renames the temporary file to its final name; a refusal ends the run
// (condition 38) and removes it.
void pending_file_commit(int unit);

}  // namespace depthseries
