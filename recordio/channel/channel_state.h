// The state of a channel. Private to the channel layer: no file outside
// recordio/channel/ (but its own unit tests) includes this header.
#pragma once

#include <atomic>
#include <cstddef>

#include "recordio/channel/channel.h"
#include "recordio/channel/decompress_stream.h"
#include "recordio/platform/platform.h"

namespace depthseries {

struct Channel {
  int unit;
  bool connected;
  char name[kChannelNameMax + 1];
  PlatformHandle stream;        // reading stream (or the only one)
  PlatformHandle write_stream;  // differs from stream only for CON
  StreamKind kind;
  bool standard_stream;   // never closed
  bool redirected_stdin;  // standard input from a pipe or file: short reads
  bool read_only;
  bool truncate_pending;
  bool hold_line_end;
  bool eof_pending;  // a last line without line end was returned
  std::atomic<bool> held;
  // Input: buffer with the current record and the read-ahead.
  char* buffer;
  std::size_t capacity;
  std::size_t ahead_start, ahead_end;
  // Output record area: blank at the start of each record.
  char* record;
  std::size_t record_capacity;
  std::size_t record_length;  // last written column
  int last_error;             // platform error of the last failed call
  // Gathered whole records not yet written (gather_records), or nullptr.
  char* gather;
  std::size_t gather_length;
  // A compressed file: the decompressed bytes are read from here.
  DecompressStream* inflate;
};

}  // namespace depthseries
