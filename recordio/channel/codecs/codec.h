// One compressed format's library behind a common step, so that the stream
// (decompress_stream.cpp) keeps its buffers and its reads in one place.
#pragma once

namespace depthseries {

enum class CodecStep { kMore, kStreamEnd, kDamaged };

struct Codec {
  void* (*begin)();  // nullptr when the library cannot start
  // Takes input from [*in, in_end) and writes output to [*out, out_end),
  // moving both pointers; at kDamaged, *why says what the library found.
  CodecStep (*step)(void* state, const unsigned char** in, const unsigned char* in_end,
                    unsigned char** out, unsigned char* out_end, const char** why);
  // Ready for a next stream (files made by concatenation hold several).
  bool (*restart)(void* state);
  void (*end)(void* state);
};

extern const Codec kGzipCodec;
extern const Codec kXzCodec;
extern const Codec kZstdCodec;
extern const Codec kBzip2Codec;

}  // namespace depthseries
