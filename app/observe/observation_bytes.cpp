/*
 * Reads a whole observation file into memory, decompressing it when its first bytes carry a known
 * compression signature. read_observation_bytes opens the file and reads up to eight head bytes.
 * read_rest picks the compression from those bytes, then appends either the head and the remaining
 * raw bytes or the decompressor's output. Once the file is open, read_observation_bytes closes the
 * handle on every path.
 */
#include <cstring>

#include "app/observe/observations.h"
#include "recordio/channel/decompress_stream.h"
#include "recordio/platform/platform.h"

namespace depthseries {

namespace {

std::string system_text(int error) {
  char reason[300];
  platform_error_text(error, reason, sizeof reason);
  return reason;
}

// The bytes of h after `head`, through the decompressor or as they are.
ObservationError read_rest(PlatformHandle h, const unsigned char* head, std::size_t n,
                           std::string* bytes) {
  Compression c = compression_by_signature(head, n);
  // A format that is recognized but not built in is refused by name, rather than read as text.
  if (c != Compression::kNone && !compression_built_in(c))
    return {0, 0,
            std::string("looks ") + compression_name(c) +
                "-compressed, which this build cannot read: decompress it first"};
  char buf[1 << 16];
  int error = 0;
  if (c == Compression::kNone) {
    bytes->assign(reinterpret_cast<const char*>(head), n);
    for (;;) {
      long got = platform_read(h, buf, sizeof buf, &error);
      if (got < 0) return {0, 0, "cannot be read: " + system_text(error)};
      if (got == 0) return {};
      bytes->append(buf, static_cast<std::size_t>(got));
    }
  }
  // The head bytes are already consumed from the handle, so they go to the decompressor along with
  // it.
  DecompressStream* s = decompress_open(c, h, head, n);
  if (s == nullptr) return {0, 0, "cannot be decompressed: no memory"};
  ObservationError result;
  for (;;) {
    long got = decompress_read(s, buf, sizeof buf, &error);
    if (got < 0) {
      // A nonzero error is a failed system read. Zero means the compressed data itself was
      // rejected, and decompress_problem tells why.
      result = {0, 0,
                error ? "cannot be read: " + system_text(error)
                      : std::string("damaged ") + compression_name(c) +
                            " data: " + decompress_problem(s)};
      break;
    }
    if (got == 0) break;
    bytes->append(buf, static_cast<std::size_t>(got));
  }
  // Closed after a failure too, with the bytes decoded so far left in *bytes.
  decompress_close(s);
  return result;
}

}  // namespace

ObservationError read_observation_bytes(const char* path, std::string* bytes) {
  PlatformHandle h = kNoHandle;
  bool read_only = false;
  OpenOutcome o = platform_open(path, false, &h, &read_only, OpenUse::kSharedInput);
  if (o.error) return {0, 0, "cannot be opened: " + system_text(o.error)};
  unsigned char head[8];
  std::size_t n = 0;
  int error = 0;
  // A read may return fewer bytes than asked, so this loops; a file shorter than eight bytes stops
  // at end of file with n below eight.
  while (n < sizeof head) {
    long got = platform_read(h, head + n, sizeof head - n, &error);
    if (got < 0) {
      platform_close(h);
      return {0, 0, "cannot be read: " + system_text(error)};
    }
    if (got == 0) break;
    n += static_cast<std::size_t>(got);
  }
  ObservationError e = read_rest(h, head, n, bytes);
  platform_close(h);
  return e;
}

}  // namespace depthseries
