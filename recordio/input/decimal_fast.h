// The quick road through decimal conversion, shared by decimal_to_double and
// the free-form reader: one pass over the common shape of a number, exact
// whenever a single multiply or divide of two exact doubles gives the value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recordio/common/powers_of_ten.h"
#include "recordio/input/input.h"
#include "recordio/input/number_grammar.h"
#include "recordio/input/number_scan.h"

namespace depthseries {

// The full conversion, without the quick road (any length, any exponent).
DecimalResult decimal_to_double_full(const char* text, std::size_t length, double* out);

namespace detail {

// The digits of the quick road: up to 19 fit in 64 bits; more (even leading
// zeros) take the full road, so the sum may wrap harmlessly before the count
// rejects it. An exponent past 9999 is no longer gathered: it takes the full
// road too.
struct FastDigits {
  std::uint64_t w = 0;
  int exponent = 0;
  void mantissa_digit(unsigned d, bool) { w = w * 10 + d; }
  void exponent_digit(unsigned d) {
    if (exponent <= 9999) exponent = exponent * 10 + static_cast<int>(d);
  }
};

}  // namespace detail

// Takes [sign] digits [. digits] [(E|D|Q [sign] | sign) digits] from p and
// stops at the first character that does not fit. Returns where it stopped
// with *out set, or nullptr when the text is not of that shape (no mantissa
// digit, a sign with no exponent digits after it) or when the value needs the
// full conversion (more than 19 mantissa digits, a large exponent).
inline const char* decimal_fast(const char* p, const char* end, double* out) {
  NumberParts s;
  detail::FastDigits digits;
  scan_number(p, end, &s, digits);
  long count = s.mantissa_digits();
  if (count == 0 || count > 19) return nullptr;
  int exponent = 0;
  if (s.exponent_first != s.mantissa_end) {
    // A sign with no exponent digits after it is no number.
    if (s.exponent_sign != nullptr && s.exponent_first == s.end) return nullptr;
    if (digits.exponent > 9999) return nullptr;
    exponent =
        s.exponent_sign != nullptr && *s.exponent_sign == '-' ? -digits.exponent : digits.exponent;
  }
  bool negative = s.negative();
  std::uint64_t w = digits.w;
  std::ptrdiff_t after_point = s.point != nullptr ? s.mantissa_end - s.point - 1 : 0;
  p = s.end;
  if (w == 0) {
    *out = negative ? -0.0 : 0.0;
    return p;
  }
  if (w > kExactIntegerLimit) return nullptr;
  std::ptrdiff_t e = exponent - after_point;
  double v = static_cast<double>(w);
  if (e >= 0 && e <= 22) {
    v *= kExactPowersOfTen[e];
  } else if (e < 0 && e >= -22) {
    v /= kExactPowersOfTen[-e];
  } else if (e > 22 && e <= 22 + 15) {
    // Move the surplus power into the digits while they stay exact.
    std::uint64_t scale = 1;
    for (std::ptrdiff_t k = 22; k < e; ++k) scale *= 10;
    if (w > kExactIntegerLimit / scale) return nullptr;
    v = static_cast<double>(w * scale) * 1e22;
  } else {
    return nullptr;
  }
  *out = negative ? -v : v;
  return p;
}

}  // namespace depthseries
