// bzip2 through libbz2.
#include <bzlib.h>

#include <cstdlib>

#include "recordio/channel/codecs/codec.h"

namespace depthseries {

namespace {

// The calloc leaves bzalloc, bzfree and opaque null, so libbz2 uses its default allocators; the
// zeros passed to init ask for no verbosity and the normal (not small-memory) decoder. The struct
// is freed when init fails, so nullptr never leaks.
void* begin() {
  auto* z = static_cast<bz_stream*>(std::calloc(1, sizeof(bz_stream)));
  if (z == nullptr) return nullptr;
  if (BZ2_bzDecompressInit(z, 0, 0) != BZ_OK) {
    std::free(z);
    return nullptr;
  }
  return z;
}

// Makes one BZ2_bzDecompress call on the caller's ranges and writes the moved positions back, so
// the caller sees how much of each was used. BZ_OK becomes kMore; any other code becomes kDamaged,
// and only BZ_DATA_ERROR_MAGIC, a bad header, is named as not bzip2.
CodecStep step(void* state, const unsigned char** in, const unsigned char* in_end,
               unsigned char** out, unsigned char* out_end, const char** why) {
  auto* z = static_cast<bz_stream*>(state);
  z->next_in = reinterpret_cast<char*>(const_cast<unsigned char*>(*in));
  z->avail_in = static_cast<unsigned>(in_end - *in);
  z->next_out = reinterpret_cast<char*>(*out);
  z->avail_out = static_cast<unsigned>(out_end - *out);
  int r = BZ2_bzDecompress(z);
  *in = reinterpret_cast<const unsigned char*>(z->next_in);
  *out = reinterpret_cast<unsigned char*>(z->next_out);
  if (r == BZ_STREAM_END) return CodecStep::kStreamEnd;
  if (r == BZ_OK) return CodecStep::kMore;
  *why = r == BZ_DATA_ERROR_MAGIC ? "not bzip2 data" : "damaged bzip2 data";
  return CodecStep::kDamaged;
}

// Ends the decoder, zeroes the struct so the default allocators apply again, and starts a fresh
// one; false from init is reported by decompress_read as out of memory.
bool restart(void* state) {
  auto* z = static_cast<bz_stream*>(state);
  BZ2_bzDecompressEnd(z);
  *z = bz_stream{};
  return BZ2_bzDecompressInit(z, 0, 0) == BZ_OK;
}

void end(void* state) {
  BZ2_bzDecompressEnd(static_cast<bz_stream*>(state));
  std::free(state);
}

}  // namespace

const Codec kBzip2Codec = {begin, step, restart, end};

}  // namespace depthseries
