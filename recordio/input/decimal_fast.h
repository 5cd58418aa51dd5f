// The quick road through decimal conversion, shared by decimal_to_double and
// the free-form reader: one pass over the common shape of a number, exact
// whenever a single multiply or divide of two exact doubles gives the value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recordio/common/powers_of_ten.h"
#include "recordio/input/input.h"
#include "recordio/input/number_grammar.h"

namespace depthseries {

// The full conversion, without the quick road (any length, any exponent).
DecimalResult decimal_to_double_full(const char* text, std::size_t length,
                                     double* out);

// Takes [sign] digits [. digits] [(E|D|Q [sign] | sign) digits] from p and
// stops at the first character that does not fit. Returns where it stopped
// with *out set, or nullptr when the text is not of that shape (no mantissa
// digit, a sign with no exponent digits after it) or when the value needs the
// full conversion (more than 19 mantissa digits, a large exponent).
inline const char* decimal_fast(const char* p, const char* end, double* out) {
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // Up to 19 digits fit in 64 bits; more (even leading zeros) take the full
  // road, so the sum may wrap harmlessly before the count rejects it.
  std::uint64_t w = 0;
  unsigned d;
  const char* first = p;
  while (p < end && (d = digit_value(*p)) < 10) {
    w = w * 10 + d;
    ++p;
  }
  std::ptrdiff_t digits = p - first;
  std::ptrdiff_t after_point = 0;
  if (p < end && *p == '.') {
    ++p;
    const char* fraction = p;
    while (p < end && (d = digit_value(*p)) < 10) {
      w = w * 10 + d;
      ++p;
    }
    after_point = p - fraction;
    digits += after_point;
  }
  if (digits == 0 || digits > 19) return nullptr;
  int exponent = 0;
  if (p < end && (is_exponent_letter(*p) || *p == '+' || *p == '-')) {
    bool sign = *p == '+' || *p == '-';
    bool exponent_negative = *p == '-';
    ++p;
    if (!sign && p < end && (*p == '+' || *p == '-')) {
      sign = true;
      exponent_negative = *p == '-';
      ++p;
    }
    const char* exponent_first = p;
    while (p < end && (d = digit_value(*p)) < 10) {
      exponent = exponent * 10 + static_cast<int>(d);
      if (exponent > 9999) return nullptr;
      ++p;
    }
    if (sign && p == exponent_first) return nullptr;
    if (exponent_negative) exponent = -exponent;
  }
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
