// A channel read through a decompressing stream.
#include <cstring>

#include "recordio/channel/channel_table.h"
#include "recordio/common/conditions.h"

namespace depthseries {

namespace {

// The longest signature (xz).
constexpr std::size_t kSignatureMax = 6;

// The first decompressed bytes wait in the read-ahead. Compressed data
// inside compressed data would reach the profile reader as binary rows and
// fail on a field of an internal record: said here instead, of the file.
void refuse_compressed_again(Channel* ch) {
  std::size_t n = 0;
  while (n < kSignatureMax) {
    int error = 0;
    long got = decompress_read(ch->inflate, ch->buffer + n, kSignatureMax - n, &error);
    if (got < 0) {
      ch->last_error = error;
      fail_statement(ch, kCondReadError);
    }
    if (got == 0) break;
    n += static_cast<std::size_t>(got);
  }
  ch->ahead_start = 0;
  ch->ahead_end = n;
  Compression inner = compression_by_signature(reinterpret_cast<unsigned char*>(ch->buffer), n);
  if (inner == Compression::kNone) return;
  static const char* const kAgain[] = {
      "", "its data are gzip-compressed again: decompress them twice",
      "its data are xz-compressed again: decompress them twice",
      "its data are zstd-compressed again: decompress them twice",
      "its data are bzip2-compressed again: decompress them twice"};
  decompress_refuse(ch->inflate, kAgain[static_cast<int>(inner)]);
  ch->last_error = 0;
  fail_statement(ch, kCondReadError);
}

}  // namespace

Compression read_decompressed(int unit) {
  Channel* ch = begin_statement(unit);
  Compression c = read_decompressed_on(ch);
  end_statement(ch);
  return c;
}

Compression read_decompressed_on(Channel* ch) {
  // Enough bytes for any signature; a pipe may give fewer at a time.
  unsigned char head[kSignatureMax];
  std::size_t n = 0;
  while (n < sizeof head) {
    int error = 0;
    long got = platform_read(ch->stream, head + n, sizeof head - n, &error);
    if (got < 0) {
      ch->last_error = error;
      fail_statement(ch, kCondReadError);
    }
    if (got == 0) break;
    n += static_cast<std::size_t>(got);
  }
  Compression c = compression_by_signature(head, n);
  if (c != Compression::kNone && compression_built_in(c)) {
    ch->inflate = decompress_open(c, ch->stream, head, n);
    if (ch->inflate == nullptr) fail_statement(ch, kCondReadError);
    refuse_compressed_again(ch);
  } else {
    // Read as they are: the bytes wait in the read-ahead.
    std::memcpy(ch->buffer, head, n);
    ch->ahead_start = 0;
    ch->ahead_end = n;
  }
  return c;
}

}  // namespace depthseries
