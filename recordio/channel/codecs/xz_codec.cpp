// xz through liblzma.
#include <lzma.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "recordio/channel/codecs/codec.h"

namespace depthseries {

namespace {

void* begin() {
  auto* z = static_cast<lzma_stream*>(std::calloc(1, sizeof(lzma_stream)));
  if (z == nullptr) return nullptr;
  // No memory limit of our own; LZMA_CONCATENATED reads every stream of a
  // file made by cat, as xz does.
  if (lzma_stream_decoder(z, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) {
    std::free(z);
    return nullptr;
  }
  return z;
}

const char* problem(lzma_ret r) {
  switch (r) {
    case LZMA_FORMAT_ERROR:
      return "not xz data";
    case LZMA_DATA_ERROR:
      return "damaged xz data";
    case LZMA_MEM_ERROR:
      return "out of memory";
    case LZMA_OPTIONS_ERROR:
      return "unsupported xz options";
    case LZMA_BUF_ERROR:
      return "the xz data end early";
    default:
      return "xz decoding failed";
  }
}

CodecStep step(void* state, const unsigned char** in, const unsigned char* in_end,
               unsigned char** out, unsigned char* out_end, const char** why) {
  auto* z = static_cast<lzma_stream*>(state);
  z->next_in = *in;
  z->avail_in = static_cast<std::size_t>(in_end - *in);
  z->next_out = *out;
  z->avail_out = static_cast<std::size_t>(out_end - *out);
  // With no input left the caller is at the end of the file: LZMA_FINISH
  // tells a complete stream from a cut one.
  lzma_ret r = lzma_code(z, z->avail_in == 0 ? LZMA_FINISH : LZMA_RUN);
  *in = z->next_in;
  *out = z->next_out;
  if (r == LZMA_STREAM_END) return CodecStep::kStreamEnd;
  if (r == LZMA_OK) return CodecStep::kMore;
  *why = problem(r);
  return CodecStep::kDamaged;
}

// The decoder reads every concatenated stream itself.
bool restart(void*) { return true; }

void end(void* state) {
  lzma_end(static_cast<lzma_stream*>(state));
  std::free(state);
}

}  // namespace

const Codec kXzCodec = {begin, step, restart, end};

}  // namespace depthseries
