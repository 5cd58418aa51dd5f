/*
 * Tells whether a name is a standard stream by comparing it exactly with fixed lists of aliases
 * for standard output and standard error.
 */
#include "app/output/stream_name.h"

#include <cstring>
#include <initializer_list>

namespace depthseries {

NamedStream standard_stream_named(const char* name) {
  if (name == nullptr) return NamedStream::kOutput;
  // strcmp compares the bytes as written, so a spelling such as "./-" is not in the list and gives
  // kNone.
  for (const char* out : {"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"})
    if (std::strcmp(name, out) == 0) return NamedStream::kOutput;
  for (const char* err : {"/dev/stderr", "/dev/fd/2", "/proc/self/fd/2"})
    if (std::strcmp(name, err) == 0) return NamedStream::kError;
  return NamedStream::kNone;
}

}  // namespace depthseries
