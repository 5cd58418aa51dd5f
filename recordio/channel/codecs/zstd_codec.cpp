// zstd through libzstd.
#include <zstd.h>

#include <cstddef>

#include "recordio/channel/codecs/codec.h"

namespace depthseries {

namespace {

void* begin() { return ZSTD_createDStream(); }

CodecStep step(void* state, const unsigned char** in, const unsigned char* in_end,
               unsigned char** out, unsigned char* out_end, const char** why) {
  auto* z = static_cast<ZSTD_DStream*>(state);
  ZSTD_inBuffer input = {*in, static_cast<std::size_t>(in_end - *in), 0};
  ZSTD_outBuffer output = {*out, static_cast<std::size_t>(out_end - *out), 0};
  std::size_t r = ZSTD_decompressStream(z, &output, &input);
  *in += input.pos;
  *out += output.pos;
  if (ZSTD_isError(r)) {
    *why = ZSTD_getErrorName(r);
    return CodecStep::kDamaged;
  }
  // 0: a frame is complete and everything it holds was written.
  return r == 0 ? CodecStep::kStreamEnd : CodecStep::kMore;
}

// A frame's end leaves the stream ready for the next frame.
bool restart(void*) { return true; }

void end(void* state) { ZSTD_freeDStream(static_cast<ZSTD_DStream*>(state)); }

}  // namespace

const Codec kZstdCodec = {begin, step, restart, end};

}  // namespace depthseries
