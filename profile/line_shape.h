// The shape of a fixed-column line: the range each byte must lie in (a digit,
// a sign, one byte, or any byte). Lines of one file keep their shape from
// line to line, so one pass over a line tells which of its fields still have
// the shape of the fields read before, and may be converted without looking
// at their characters one by one.
#pragma once

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LINE_SHAPE_SSE2 1
#endif

namespace depthseries {

// The bytes that a shape covers: six blocks of sixteen from where it starts
// (columns 2 to 97 of a profile row, where its fields lie).
constexpr int kLineShapeBytes = 96;

// Byte i of a line fits when low[i] <= byte <= high[i] (unsigned).
struct LineShape {
  alignas(16) unsigned char low[kLineShapeBytes];
  alignas(16) unsigned char high[kLineShapeBytes];
};

// One bit for each byte of the line that does not fit the shape: bit i of
// bits[0] for byte i < 64, bit i - 64 of bits[1] for the others. Byte by
// byte, for any processor.
inline void line_shape_misfits_by_byte(const char* line, const LineShape& shape,
                                       std::uint64_t bits[2]) {
  bits[0] = bits[1] = 0;
  for (int i = 0; i < kLineShapeBytes; ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c < shape.low[i] || c > shape.high[i]) bits[i / 64] |= std::uint64_t{1} << (i % 64);
  }
}

// The same, sixteen bytes at a time where the processor allows, for the
// blocks of sixteen from FIRST_BLOCK on: the bytes before it are left out
// (their bits 0), for a caller that looks at none of them.
template <int FIRST_BLOCK = 0>
inline void line_shape_misfits(const char* line, const LineShape& shape, std::uint64_t bits[2]) {
  static_assert(FIRST_BLOCK >= 0 && FIRST_BLOCK < 6);
#if defined(LINE_SHAPE_SSE2)
  const __m128i zero = _mm_setzero_si128();
  // Bit j of the result for byte j of block k that does not fit: a byte
  // below low or above high leaves something in one saturated difference.
  auto block = [&](int k) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 16 * k));
    __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(shape.low + 16 * k));
    __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(shape.high + 16 * k));
    __m128i outside = _mm_or_si128(_mm_subs_epu8(low, x), _mm_subs_epu8(x, high));
    return static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(outside, zero)) ^ 0xFFFF);
  };
  static_assert(kLineShapeBytes == 96, "six blocks");
  auto block_if = [&](int k) { return k >= FIRST_BLOCK ? block(k) : 0; };
  bits[0] = block_if(0) | block_if(1) << 16 | block_if(2) << 32 | block(3) << 48;
  bits[1] = block(4) | block(5) << 16;
#else
  line_shape_misfits_by_byte(line, shape, bits);
  if constexpr (FIRST_BLOCK > 0) bits[0] &= ~std::uint64_t{0} << (16 * FIRST_BLOCK);
#endif
}

// The bits of columns [first, first + width) in the form line_shape_misfits
// gives them.
constexpr std::uint64_t field_bits(int first, int width, int half) {
  std::uint64_t m = 0;
  for (int i = first; i < first + width; ++i) {
    if (i / 64 == half) m |= std::uint64_t{1} << (i % 64);
  }
  return m;
}

}  // namespace depthseries
