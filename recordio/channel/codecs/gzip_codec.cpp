// gzip through zlib.
#include <zlib.h>

#include <cstdlib>

#include "recordio/channel/codecs/codec.h"

namespace depthseries {

namespace {

// The calloc leaves zalloc, zfree and opaque null, so zlib uses its default allocators; the struct
// is freed again when init fails.
void* begin() {
  auto* z = static_cast<z_stream*>(std::calloc(1, sizeof(z_stream)));
  if (z == nullptr) return nullptr;
  // 16 + the largest window: a gzip wrapper, not a bare zlib one.
  if (inflateInit2(z, 16 + MAX_WBITS) != Z_OK) {
    std::free(z);
    return nullptr;
  }
  return z;
}

// Z_BUF_ERROR only means inflate could make no progress, so it counts as kMore; decompress_read
// notices when that happens with no input left. The fallback text covers failures where zlib
// leaves msg null.
CodecStep step(void* state, const unsigned char** in, const unsigned char* in_end,
               unsigned char** out, unsigned char* out_end, const char** why) {
  auto* z = static_cast<z_stream*>(state);
  z->next_in = const_cast<unsigned char*>(*in);
  z->avail_in = static_cast<uInt>(in_end - *in);
  z->next_out = *out;
  z->avail_out = static_cast<uInt>(out_end - *out);
  int r = inflate(z, Z_NO_FLUSH);
  *in = z->next_in;
  *out = z->next_out;
  if (r == Z_STREAM_END) return CodecStep::kStreamEnd;
  if (r == Z_OK || r == Z_BUF_ERROR) return CodecStep::kMore;
  *why = z->msg != nullptr ? z->msg : "not gzip data";
  return CodecStep::kDamaged;
}

// inflateReset keeps the window size and the gzip wrapper chosen at begin, so the next member of a
// concatenated file is read in the same way.
bool restart(void* state) { return inflateReset(static_cast<z_stream*>(state)) == Z_OK; }

void end(void* state) {
  inflateEnd(static_cast<z_stream*>(state));
  std::free(state);
}

}  // namespace

const Codec kGzipCodec = {begin, step, restart, end};

}  // namespace depthseries
