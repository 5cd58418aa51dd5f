// The shape of a fixed-column line: what each byte must be once every digit
// is taken for '0' and every minus sign for a plus. Lines of one file keep
// their shape from line to line, so one pass over a line tells which of its
// fields still have the shape of the fields read before, and may be converted
// without looking at their characters one by one.
#pragma once

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LINE_SHAPE_SSE2 1
#endif

// The bytes that a shape covers: six blocks of sixteen from where it starts
// (columns 2 to 97 of a profile row, where its fields lie).
constexpr int LINE_SHAPE_BYTES = 96;

// A byte under care must, once folded, equal the expected byte; the others
// may be anything.
struct LineShape {
  alignas(16) unsigned char expected[LINE_SHAPE_BYTES];
  alignas(16) unsigned char care[LINE_SHAPE_BYTES];
};

// A byte that no folded byte ever is: a digit other than '0'.
constexpr unsigned char NEVER_FOLDED = '1';

inline unsigned char folded_byte(unsigned char c) {
  if (c >= '0' && c <= '9') return '0';
  if (c == '-') return '+';
  return c;
}

// One bit for each byte of the line that does not fit the shape: bit i of
// bits[0] for byte i < 64, bit i - 64 of bits[1] for the others. Byte by
// byte, for any processor.
inline void line_shape_misfits_by_byte(const char* line, const LineShape& shape,
                                       std::uint64_t bits[2]) {
  bits[0] = bits[1] = 0;
  for (int i = 0; i < LINE_SHAPE_BYTES; ++i) {
    unsigned char c = folded_byte(static_cast<unsigned char>(line[i]));
    if ((c ^ shape.expected[i]) & shape.care[i]) bits[i / 64] |= std::uint64_t{1} << (i % 64);
  }
}

// The same, sixteen bytes at a time where the processor allows.
inline void line_shape_misfits(const char* line, const LineShape& shape,
                               std::uint64_t bits[2]) {
#if defined(LINE_SHAPE_SSE2)
  const __m128i digit_bias = _mm_set1_epi8(0x50);  // '0'..'9' to -128..-119
  const __m128i digit_limit = _mm_set1_epi8(-118);
  const __m128i low_nibble = _mm_set1_epi8(0x0F);
  const __m128i minus = _mm_set1_epi8('-');
  const __m128i minus_to_plus = _mm_set1_epi8('-' ^ '+');
  const __m128i zero = _mm_setzero_si128();
  // Bit j of the result for byte j of block k that does not fit.
  auto block = [&](int k) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 16 * k));
    __m128i digit = _mm_cmplt_epi8(_mm_add_epi8(x, digit_bias), digit_limit);
    __m128i folded = _mm_andnot_si128(_mm_and_si128(digit, low_nibble), x);
    folded = _mm_xor_si128(folded, _mm_and_si128(_mm_cmpeq_epi8(x, minus), minus_to_plus));
    __m128i expected = _mm_load_si128(reinterpret_cast<const __m128i*>(shape.expected + 16 * k));
    __m128i care = _mm_load_si128(reinterpret_cast<const __m128i*>(shape.care + 16 * k));
    __m128i wrong = _mm_and_si128(_mm_xor_si128(folded, expected), care);
    return static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(wrong, zero)) ^ 0xFFFF);
  };
  static_assert(LINE_SHAPE_BYTES == 96, "six blocks");
  bits[0] = block(0) | block(1) << 16 | block(2) << 32 | block(3) << 48;
  bits[1] = block(4) | block(5) << 16;
#else
  line_shape_misfits_by_byte(line, shape, bits);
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
