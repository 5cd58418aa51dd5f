// The names that are a standard stream by their spelling alone: written
// through the descriptor the process was given (appending where the shell
// opened it to append), never opened anew, truncated or renamed over.
#pragma once

#include "recordio/platform/platform.h"

namespace depthseries {

enum class NamedStream { kNone, kOutput, kError };

// "-", /dev/stdout, /dev/fd/1 and /proc/self/fd/1 are standard output;
// /dev/stderr, /dev/fd/2 and /proc/self/fd/2 standard error; any other
// name, however it resolves, is a file of its own. nullptr is standard
// output (the form the outputs are handed "-" in).
NamedStream standard_stream_named(const char* name);

// The stream a NamedStream other than kNone stands for.
inline StdStream named_std_stream(NamedStream s) {
  return s == NamedStream::kError ? StdStream::kError : StdStream::kOutput;
}

}  // namespace depthseries
