// Quick roads for the fields of a fixed-column line: integer fields and
// free-form doubles, each of a width and at a column known when compiled.
// They take the common shapes only (blanks then digits; a plain decimal
// number) and say false for anything else, which then goes to
// convert_integer_field or convert_free_form. Whenever they say true, the
// value is the one those give.
//
// A column keeps a plan, made the last time its field was read character by
// character: where its digits, signs and point lie and how to gather them.
// The line's shape (line_shape.h) holds what those bytes must be; a field
// whose bytes all fit is converted by its plan with a few whole-word
// operations, and any other is read character by character again, and its
// plan and its part of the shape made anew.
//
// The line (from where its shape starts) must have kLineShapeBytes readable
// bytes, and at least eight from the start of each field, and a stop byte (a
// NUL) after the fields and before its end that is neither blank nor digit
// nor any character of a number: runs of digits are walked without a bounds
// check on every character, and a run that leaves its field is noticed once,
// at its end.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "profile/line_shape.h"
#include "recordio/common/powers_of_ten.h"
#include "recordio/input/decimal_fast.h"
#include "recordio/input/number_grammar.h"
#include "recordio/input/number_scan.h"

// The road taken for almost every field is inlined into the row conversion;
// the reading by character, met when a column changes shape, is kept apart.
#if defined(__GNUC__)
#define FIELD_QUICK_INLINE [[gnu::always_inline]] inline
#define FIELD_QUICK_APART [[gnu::noinline, gnu::cold]]
#else
#define FIELD_QUICK_INLINE inline
#define FIELD_QUICK_APART
#endif

namespace depthseries {

namespace detail {

constexpr std::uint64_t kBytes01 = 0x0101010101010101u;
constexpr std::uint64_t kZeros = 0x30 * kBytes01;  // '0' in every byte
constexpr bool kWordsLittleEndian = std::endian::native == std::endian::little;

inline unsigned digit_at(const char* p) { return depthseries::digit_value(*p); }

// The characters after which the grammar ends a number token, but for the
// asterisk of a repeat count.
inline bool ends_value(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/' || c == ')'; }

FIELD_QUICK_INLINE std::uint64_t load_word(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// Byte i of a word holds the character at p[i]: the first character is the
// lowest byte, and the most significant digit of a number.
constexpr std::uint64_t byte_mask(int i) { return std::uint64_t{0xFF} << (8 * i); }

// Eight digit values (0 to 9, one a byte, the first the most significant) to
// their number.
FIELD_QUICK_INLINE std::uint32_t digits_value8(std::uint64_t v) {
  v = v * 10 + (v >> 8);  // each even byte: a pair of digits
  v = (((v & 0x000000FF000000FFu) * (100 + (std::uint64_t{1000000} << 32))) +
       (((v >> 16) & 0x000000FF000000FFu) * (1 + (std::uint64_t{10000} << 32)))) >>
      32;
  return static_cast<std::uint32_t>(v);
}

// The same for four digit values.
FIELD_QUICK_INLINE std::uint32_t digits_value4(std::uint32_t v) {
  v = (v * 10 + (v >> 8)) & 0x00FF00FFu;
  return (v * 100 + (v >> 16)) & 0xFFFFu;
}

// The digits of a field read by character. The exponent wraps harmlessly on
// a long run: its count rejects it.
struct QuickDigits {
  std::uint64_t mantissa = 0;
  unsigned exponent = 0;
  void mantissa_digit(unsigned d, bool) { mantissa = mantissa * 10 + d; }
  void exponent_digit(unsigned d) { exponent = exponent * 10 + d; }
};

}  // namespace detail

// The plan of an integer column: blanks, then digits to the end.
struct IntegerFieldPlan {
  std::uint64_t digit_mask = 0;   // the digit bytes of the field's first word
  std::uint64_t digit_zeros = 0;  // '0' in each of them
};

// The plan of a free-form column. The mantissa digits lie in one word, those
// of the exponent in one word; a field of more than eight columns is seen as
// its first eight bytes (word 0) and its last eight (word 1).
struct RealFieldPlan {
  std::uint64_t digit_mask[2] = {0, 0};
  std::uint64_t digit_zeros[2] = {0, 0};
  // The signs of the mantissa and of the exponent; a number without one
  // names a digit instead, which is never a minus.
  int sign_at = 0, exponent_sign_at = 0;
  int mantissa_word = 0, exponent_word = 0;
  // In the mantissa word: the digits before the point move up by one byte
  // over the point, then all move up until the last is the highest byte.
  std::uint64_t before_point = 0, after_point = 0;
  int point_shift = 0, mantissa_shift = 0;
  // In the exponent word: its digits, moved up to the highest bytes.
  std::uint64_t exponent_digits = 0;
  int exponent_shift = 0;
  int fraction_digits = 0;
};

// The digit values of the bytes under mask (their '0's in zeros), 0 in every
// other byte. The bytes under mask must be digits.
FIELD_QUICK_INLINE std::uint64_t word_digits(const char* p, std::uint64_t mask,
                                             std::uint64_t zeros) {
  return (detail::load_word(p) & mask) - zeros;
}

// What byte i of a shape lets through.
inline void set_shape_byte(LineShape* shape, int i, unsigned char low, unsigned char high) {
  shape->low[i] = low;
  shape->high[i] = high;
}

// A shape that no field fits, for a column that has no plan.
inline void forget_field_shape(int at, int width, LineShape* shape) {
  for (int i = at; i < at + width; ++i) set_shape_byte(shape, i, 0xFF, 0);
}

// A line shape in which no field fits yet.
constexpr LineShape unlearnt_line_shape() {
  LineShape s{};
  for (int i = 0; i < kLineShapeBytes; ++i) {
    s.low[i] = 0xFF;
    s.high[i] = 0;
  }
  return s;
}

// Where the parts of a number token lie in a free-form field (indices into
// the field; -1 for a part that is missing) and what they make.
struct NumberShape {
  int sign_at, mantissa_first, point_at, mantissa_end;
  int letter_at, exponent_sign_at, exponent_first, exponent_end;
  std::uint64_t mantissa;
  int exponent, fraction_digits;
  bool negative;
};

// The value of mantissa * 10^(exponent - fraction digits) when one multiply
// or divide of exact doubles gives it, correctly rounded. The mantissa is
// below 2^53.
FIELD_QUICK_INLINE bool exact_decimal(std::uint64_t mantissa, int exponent, int fraction_digits,
                                      bool negative, double* out) {
  using depthseries::kScaleDivisor;
  using depthseries::kScaleMultiplier;
  unsigned at = static_cast<unsigned>(exponent - fraction_digits + 22);
  if (at > 44) return false;
  double v = static_cast<double>(static_cast<std::int64_t>(mantissa)) * kScaleMultiplier[at] /
             kScaleDivisor[at];
  *out = negative ? -v : v;
  return true;
}

// An integer field of W columns (an internal record of W characters read with
// IW) that holds blanks and then digits only. Gives the number of leading
// blanks, or -1 for any other field.
template <int W>
inline int integer_field_by_character(const char* field, std::int32_t* out) {
  static_assert(W >= 1 && W <= 8, "a field of one word");
  using detail::digit_at;
  int i = 0;
  while (i < W && field[i] == ' ') ++i;
  int blanks = i;
  std::int32_t v = 0;
  for (; i < W; ++i) {
    unsigned d = digit_at(field + i);
    if (d >= 10) return -1;
    v = v * 10 + static_cast<std::int32_t>(d);
  }
  *out = v;
  return blanks;
}

// The plan and the shape of an integer field with `blanks` leading blanks.
template <int AT, int W>
void learn_integer_plan(int blanks, IntegerFieldPlan* plan, LineShape* shape) {
  using detail::byte_mask;
  IntegerFieldPlan p;
  for (int i = 0; i < W; ++i) {
    bool blank = i < blanks;
    if (!blank) p.digit_mask |= byte_mask(i);
    set_shape_byte(shape, AT + i, blank ? ' ' : '0', blank ? ' ' : '9');
  }
  p.digit_zeros = p.digit_mask & detail::kZeros;
  *plan = p;
}

// A field that does not fit its plan: read by character, and planned anew.
template <int AT, int W>
FIELD_QUICK_APART bool learn_integer_column(const char* line, IntegerFieldPlan* plan,
                                            LineShape* shape, std::int32_t* out) {
  int blanks = integer_field_by_character<W>(line + AT, out);
  if (blanks < 0 || !detail::kWordsLittleEndian) {
    forget_field_shape(AT, W, shape);
    return blanks >= 0;
  }
  learn_integer_plan<AT, W>(blanks, plan, shape);
  return true;
}

// The integer field in columns [AT, AT + W) of the line (0-based), given the
// line's misfits against its shape.
template <int AT, int W>
FIELD_QUICK_INLINE bool quick_integer_column(const char* line, const std::uint64_t misfits[2],
                                             IntegerFieldPlan* plan, LineShape* shape,
                                             std::int32_t* out) {
  using namespace detail;
  constexpr std::uint64_t kBits0 = field_bits(AT, W, 0), kBits1 = field_bits(AT, W, 1);
  if (((misfits[0] & kBits0) | (misfits[1] & kBits1)) == 0) {
    std::uint64_t digits = word_digits(line + AT, plan->digit_mask, plan->digit_zeros);
    // The digits move up to the highest bytes, behind the blanks made zeros.
    if constexpr (W <= 4) {
      *out = static_cast<std::int32_t>(
          digits_value4(static_cast<std::uint32_t>(digits << (8 * (4 - W)))));
    } else {
      *out = static_cast<std::int32_t>(digits_value8(digits << (8 * (8 - W))));
    }
    return true;
  }
  return learn_integer_column<AT, W>(line, plan, shape, out);
}

// A free-form field of W columns (an internal record of W characters) whose
// first value is a number token of the shape
//   [sign] digits [. digits] [(E|D|Q [sign] | sign) digits]
// ended by the end of the field, a blank, a tab, a comma, a slash or a
// closing parenthesis: where its parts lie and what they make, or false.
template <int W>
inline bool number_by_character(const char* field, NumberShape* s) {
  // At most 15 digits: the mantissa is always an exact double.
  static_assert(W >= 1 && W <= 15, "the mantissa must stay below 2^53");
  const char* end = field + W;
  const char* p = field;
  while (*p == ' ') ++p;
  // The walk may look one byte past the field: a token that runs on past its
  // end is not taken.
  NumberParts parts;
  detail::QuickDigits digits;
  scan_number(p, end + 1, &parts, digits);
  auto at = [field](const char* q) { return q != nullptr ? static_cast<int>(q - field) : -1; };
  s->negative = parts.negative();
  s->sign_at = at(parts.sign);
  s->mantissa_first = at(parts.mantissa_first);
  s->point_at = at(parts.point);
  s->fraction_digits =
      parts.point != nullptr ? static_cast<int>(parts.mantissa_end - parts.point - 1) : 0;
  // Digits before the point, or after it: the token needs one of them.
  if (parts.mantissa_digits() == 0) return false;
  s->mantissa_end = at(parts.mantissa_end);
  s->letter_at = at(parts.letter);
  s->exponent_sign_at = at(parts.exponent_sign);
  std::ptrdiff_t exponent_digits = parts.end - parts.exponent_first;
  if (exponent_digits > 3 || (parts.exponent_sign != nullptr && exponent_digits == 0)) return false;
  bool exponent_negative = parts.exponent_sign != nullptr && *parts.exponent_sign == '-';
  s->exponent_first = at(parts.exponent_first);
  s->exponent_end = at(parts.end);
  p = parts.end;
  // The token must end where the grammar ends it, inside the field.
  if (p > end || (p < end && !detail::ends_value(*p))) return false;
  s->mantissa = digits.mantissa;
  s->exponent =
      exponent_negative ? -static_cast<int>(digits.exponent) : static_cast<int>(digits.exponent);
  return true;
}

// The plan and the shape of the field that s describes; false when its
// mantissa or its exponent does not lie in one word.
template <int AT, int W>
bool learn_real_plan(const char* field, const NumberShape& s, RealFieldPlan* plan,
                     LineShape* shape) {
  using detail::byte_mask;
  constexpr int kOffset[2] = {0, W > 8 ? W - 8 : 0};
  auto word_of = [&](int first, int end) {
    if (end <= 8) return 0;
    if (W > 8 && first >= kOffset[1]) return 1;
    return -1;
  };
  int mantissa_word = word_of(s.mantissa_first, s.mantissa_end);
  int exponent_word = word_of(s.exponent_first, s.exponent_end);
  if (mantissa_word < 0 || exponent_word < 0) return false;
  RealFieldPlan p;
  int token_end = s.exponent_end;
  for (int i = 0; i < W; ++i) {
    bool digit = (i >= s.mantissa_first && i < s.mantissa_end && i != s.point_at) ||
                 (i >= s.exponent_first && i < s.exponent_end);
    bool sign = i == s.sign_at || i == s.exponent_sign_at;
    // Leading blanks, the point, the letter and the byte that ends the token
    // stand as they are; what follows that byte is never looked at. A sign
    // lets the comma between '+' and '-' through too: the plan turns it away.
    unsigned char c = static_cast<unsigned char>(field[i]);
    if (i > token_end) {
      set_shape_byte(shape, AT + i, 0, 0xFF);
    } else if (digit || sign) {
      set_shape_byte(shape, AT + i, digit ? '0' : '+', digit ? '9' : '-');
    } else {
      set_shape_byte(shape, AT + i, c, c);
    }
    if (digit) {
      for (int k = 0; k < 2; ++k) {
        int rel = i - kOffset[k];
        if (rel >= 0 && rel < 8) p.digit_mask[k] |= byte_mask(rel);
      }
    }
  }
  for (int k = 0; k < 2; ++k) p.digit_zeros[k] = p.digit_mask[k] & detail::kZeros;
  auto bytes = [](int first, int end) {
    std::uint64_t m = 0;
    for (int i = first; i < end; ++i) m |= byte_mask(i);
    return m;
  };
  int mo = kOffset[mantissa_word];
  int split = s.point_at >= 0 ? s.point_at : s.mantissa_end;
  p.mantissa_word = mantissa_word;
  p.before_point = bytes(s.mantissa_first - mo, split - mo);
  p.after_point = s.point_at >= 0 ? bytes(s.point_at + 1 - mo, s.mantissa_end - mo) : 0;
  p.point_shift = s.point_at >= 0 ? 8 : 0;
  p.mantissa_shift = 8 * (8 - (s.mantissa_end - mo));
  int eo = kOffset[exponent_word];
  p.exponent_word = exponent_word;
  if (s.exponent_end > s.exponent_first) {
    p.exponent_digits = bytes(s.exponent_first - eo, s.exponent_end - eo);
    p.exponent_shift = 8 * (8 - (s.exponent_end - eo));
  }
  p.fraction_digits = s.fraction_digits;
  int some_digit = s.point_at == s.mantissa_first ? s.mantissa_first + 1 : s.mantissa_first;
  p.sign_at = s.sign_at >= 0 ? s.sign_at : some_digit;
  p.exponent_sign_at = s.exponent_sign_at >= 0 ? s.exponent_sign_at : some_digit;
  *plan = p;
  return true;
}

// A field that does not fit its plan: read by character, and planned anew.
template <int AT, int W>
FIELD_QUICK_APART bool learn_real_column(const char* line, RealFieldPlan* plan, LineShape* shape,
                                         double* out) {
  const char* field = line + AT;
  NumberShape s;
  bool done = number_by_character<W>(field, &s) &&
              exact_decimal(s.mantissa, s.exponent, s.fraction_digits, s.negative, out);
  if (!done || !detail::kWordsLittleEndian || !learn_real_plan<AT, W>(field, s, plan, shape)) {
    forget_field_shape(AT, W, shape);
  }
  return done;
}

// The free-form field in columns [AT, AT + W) of the line (0-based), given
// the line's misfits against its shape.
template <int AT, int W>
FIELD_QUICK_INLINE bool quick_real_column(const char* line, const std::uint64_t misfits[2],
                                          RealFieldPlan* plan, LineShape* shape, double* out) {
  using namespace detail;
  constexpr std::uint64_t kBits0 = field_bits(AT, W, 0), kBits1 = field_bits(AT, W, 1);
  if (((misfits[0] & kBits0) | (misfits[1] & kBits1)) == 0) {
    const char* field = line + AT;
    const RealFieldPlan& p = *plan;
    std::uint64_t digits0 = word_digits(field, p.digit_mask[0], p.digit_zeros[0]);
    std::uint64_t m = digits0, e = digits0;
    if constexpr (W > 8) {
      std::uint64_t digits1 = word_digits(field + W - 8, p.digit_mask[1], p.digit_zeros[1]);
      if (p.mantissa_word) m = digits1;
      if (p.exponent_word) e = digits1;
    }
    char sign = field[p.sign_at], exponent_sign = field[p.exponent_sign_at];
    m = ((m & p.before_point) << p.point_shift) | (m & p.after_point);
    std::uint64_t mantissa = digits_value8(m << p.mantissa_shift);
    e = ((e & p.exponent_digits) << p.exponent_shift) >> 32;
    int exponent = static_cast<int>(digits_value4(static_cast<std::uint32_t>(e)));
    if (exponent_sign == '-') exponent = -exponent;
    // A fitting field whose value needs more than one operation goes to the
    // full conversion; the plan stays.
    if (sign != ',' && exponent_sign != ',') {
      return exact_decimal(mantissa, exponent, p.fraction_digits, sign == '-', out);
    }
  }
  return learn_real_column<AT, W>(line, plan, shape, out);
}

// Whether a field in [AT, AT + W) that fits its shape converts by its plan,
// without converting it: its signs are signs (the shape lets the comma
// between '+' and '-' through) and its scale is one that a single multiply
// or divide of exact doubles takes. Where this says true,
// quick_real_column gives the value and keeps the plan.
template <int AT, int W>
FIELD_QUICK_INLINE bool real_column_converts(const char* line, const RealFieldPlan& p) {
  const char* field = line + AT;
  char exponent_sign = field[p.exponent_sign_at];
  if (field[p.sign_at] == ',' || exponent_sign == ',') return false;
  int exponent = 0;
  if (p.exponent_digits != 0) {
    int k = W > 8 ? p.exponent_word : 0;
    std::uint64_t e = word_digits(field + (k != 0 ? W - 8 : 0), p.digit_mask[k], p.digit_zeros[k]);
    e = ((e & p.exponent_digits) << p.exponent_shift) >> 32;
    exponent = static_cast<int>(detail::digits_value4(static_cast<std::uint32_t>(e)));
    if (exponent_sign == '-') exponent = -exponent;
  }
  return static_cast<unsigned>(exponent - p.fraction_digits + 22) <= 44;
}

// Which bytes prove that a field in [AT, AT + W) that fits the shape
// converts without a failure, by its plan or by the full conversion: the
// bytes of its signs that the shape lets a comma through (between '+' and
// '-'), which must not hold one. Adds them to `at` (offsets into the line
// the shape starts at). False when no bytes prove it: an exponent of three
// digits may leave the range of a double.
//
// Why the rest always converts: a fitting field is a number token of the
// plan's layout, with at most eight mantissa digits and an exponent below
// 100, so its value lies far inside the range of a double. Where one
// operation does not give it exactly (real_column_converts says false),
// quick_real_column hands it to the full conversion; that forgets the
// field's shape, never its plan.
template <int AT, int W>
bool real_plan_proof(const RealFieldPlan& p, const LineShape& shape, int* at, int* count) {
  auto comma_fits = [&](int i) { return shape.low[AT + i] <= ',' && ',' <= shape.high[AT + i]; };
  if (std::popcount(p.exponent_digits) / 8 > 2) return false;
  if (comma_fits(p.sign_at)) at[(*count)++] = AT + p.sign_at;
  if (comma_fits(p.exponent_sign_at)) at[(*count)++] = AT + p.exponent_sign_at;
  return true;
}

}  // namespace depthseries
