// Real fields: fixed (Fw.d) and exponent (Ew.d), and the words that stand for
// a NaN or an infinity in either.
//
// Where the digits come from, and why they are exact
// --------------------------------------------------
// A finite double is m * 2^q exactly, with m < 2^53 and -1074 <= q <= 971.
// Its decimal expansion therefore ends: it has at most 309 integer digits,
// at most 1074 digits after the point (2^-1074 has exactly 1074), and at most
// 767 significant digits in all. The digits of a field are this exact value
// rounded once, at the field's last digit.
//
// std::to_chars with an explicit precision produces exactly those digits with
// the library in use: for double it does not go through a shortest or any
// other intermediate decimal form, it computes the digits of m * 2^q itself
// in blocks of nine (multiplying m by exact tables of 10^k / 2^j), and then
// looks at the exact part that is cut off: more than half a unit of the last
// digit rounds up, less rounds down, and exactly half (which it recognises
// from the number of trailing zero bits and factors of five of m, not from a
// rounded estimate) rounds to the even digit. A carry may run through every
// digit and into a new leading one (9.9995 to four digits gives 1.000e+01);
// to_chars moves the exponent for it. The tests hold this to a plain
// reference over millions of random values, halves, near-halves and
// subnormals.
//
// Past 1074 fraction digits, or 767 significant digits, every further digit
// of the exact value is 0. The conversion is asked for no more than that and
// the rest of the field is filled with zeros; this also bounds the local
// buffers, whatever d the layout gives.
#include <charconv>
#include <cmath>
#include <cstring>

#include "recordio/common/powers_of_ten.h"
#include "recordio/output/output.h"
#include "recordio/output/scaled_digits.h"

namespace depthseries {

namespace {

constexpr int kIntegerDigitsMax = 309;
constexpr int kFractionDigitsMax = 1074;
constexpr int kSignificantDigitsMax = 767;

int fill_asterisks(int w, char* out) {
  std::memset(out, '*', static_cast<std::size_t>(w));
  return w;
}

// A blank, then the word; a field exactly as wide as the word drops the
// blank rather than spill or hide the value.
int edit_special(double value, int w, char* out) {
  const char* word = std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
  int len = static_cast<int>(std::strlen(word));
  if (w < len) return fill_asterisks(w, out);
  std::memset(out, ' ', static_cast<std::size_t>(w));
  std::memcpy(out + (w > len ? 1 : 0), word, static_cast<std::size_t>(len));
  return w;
}

// The quick roads: the field written from one exactly rounded integer
// (scaled_digits.h), right to left, where that integer fits; the same
// characters as the general road below, which the tests hold them to.

// Writes the last n digits of v (zeros in front) ending before `end`;
// returns v without them.
std::uint64_t digits_before(char* end, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return v;
}

bool edit_fixed_quick(double value, int w, int d, char* out) {
  std::uint64_t rounded;
  if (d > 18 || !depthseries::detail::scaled_integer(value, d, &rounded)) return false;
  // A value rounded to all zeros is written as zero: no minus sign.
  bool negative = std::signbit(value) && rounded != 0;
  int digits = 1;
  for (std::uint64_t p = 10; digits < 20 && rounded >= p; p *= 10) ++digits;
  int int_digits = digits > d && rounded != 0 ? digits - d : 0;
  int required = (negative ? 1 : 0) + int_digits + 1 + d;
  if (required > w) {
    fill_asterisks(w, out);
    return true;
  }
  bool lead_zero = int_digits == 0 && required < w;
  char* t = out + w;
  std::uint64_t rest = digits_before(t, rounded, d);
  t -= d;
  *--t = '.';
  if (int_digits > 0) {
    digits_before(t, rest, int_digits);
    t -= int_digits;
  } else if (lead_zero) {
    *--t = '0';
  }
  if (negative) *--t = '-';
  while (t > out) *--t = ' ';
  return true;
}

bool edit_exponent_quick(double value, int w, int d, char* out) {
  std::uint64_t significand;
  int exponent;
  if (value == 0 || d > 18 ||
      !depthseries::detail::scaled_significand(value, d, &significand, &exponent)) {
    return false;
  }
  bool negative = value < 0;
  int required = (negative ? 1 : 0) + 1 + d + 4;
  if (required > w) {
    fill_asterisks(w, out);
    return true;
  }
  int mag = exponent < 0 ? -exponent : exponent;
  char sign = exponent < 0 ? '-' : '+';
  char* t = out + w;
  if (mag <= 99) {
    t[-4] = 'E';
    t[-3] = sign;
    t[-2] = static_cast<char>('0' + mag / 10);
    t[-1] = static_cast<char>('0' + mag % 10);
  } else {
    t[-4] = sign;
    t[-3] = static_cast<char>('0' + mag / 100);
    t[-2] = static_cast<char>('0' + mag / 10 % 10);
    t[-1] = static_cast<char>('0' + mag % 10);
  }
  t -= 4;
  digits_before(t, significand, d);
  t -= d;
  *--t = '.';
  if (required < w) *--t = '0';
  if (negative) *--t = '-';
  while (t > out) *--t = ' ';
  return true;
}

}  // namespace

int edit_fixed(double value, int w, int d, char* out) {
  if (!std::isfinite(value)) return edit_special(value, w, out);
  if (edit_fixed_quick(value, w, d, out)) return w;
  // w + 1 integer digits or more never fit: spare the conversion.
  if (w <= depthseries::kExactPowerMax && std::fabs(value) >= depthseries::kExactPowersOfTen[w])
    return fill_asterisks(w, out);
  bool negative = std::signbit(value);
  int p = d < kFractionDigitsMax ? d : kFractionDigitsMax;
  // Integer digits, a point and p fraction digits (no point when p is 0).
  char buf[kIntegerDigitsMax + 1 + kFractionDigitsMax + 8];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, p);
  int total = static_cast<int>(res.ptr - buf);
  int int_len = p > 0 ? total - p - 1 : total;
  // A value rounded to all zeros is written as zero: no minus sign.
  bool all_zero = true;
  for (int i = 0; i < total && all_zero; ++i) {
    if (buf[i] != '0' && buf[i] != '.') all_zero = false;
  }
  if (all_zero) negative = false;
  int int_digits = (int_len == 1 && buf[0] == '0') ? 0 : int_len;
  long long required = (negative ? 1 : 0) + int_digits + 1LL + d;
  if (required > w) return fill_asterisks(w, out);
  bool lead_zero = int_digits == 0 && required < w;
  int len = static_cast<int>(required) + (lead_zero ? 1 : 0);
  std::memset(out, ' ', static_cast<std::size_t>(w - len));
  char* t = out + (w - len);
  if (negative) *t++ = '-';
  if (lead_zero) *t++ = '0';
  std::memcpy(t, buf, static_cast<std::size_t>(int_digits));
  t += int_digits;
  *t++ = '.';
  std::memcpy(t, buf + int_len + 1, static_cast<std::size_t>(p));
  t += p;
  std::memset(t, '0', static_cast<std::size_t>(d - p));
  return w;
}

int edit_exponent(double value, int w, int d, char* out) {
  if (!std::isfinite(value)) return edit_special(value, w, out);
  if (edit_exponent_quick(value, w, d, out)) return w;
  bool negative = value < 0;  // zero of either sign has no sign
  long long required = (negative ? 1 : 0) + 1LL + d + 4;
  if (required > w) return fill_asterisks(w, out);
  int p = d < kSignificantDigitsMax ? d : kSignificantDigitsMax;
  // D, then a point and p - 1 digits when p > 1, then e, sign, 2 or 3 digits.
  char buf[kSignificantDigitsMax + 16];
  int exponent = 0;
  if (value != 0) {
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                             p - 1);
    const char* e = res.ptr;
    while (*--e != 'e') {
    }
    int x = 0;
    for (const char* c = e + 2; c < res.ptr; ++c) x = x * 10 + (*c - '0');
    // D.DDD * 10^x is 0.DDDD * 10^(x + 1).
    exponent = (e[1] == '-' ? -x : x) + 1;
    if (p > 1) buf[1] = buf[0];  // digits now run from buf + 1
  } else {
    std::memset(buf, '0', static_cast<std::size_t>(p) + 1);
  }
  bool lead_zero = required < w;
  int len = static_cast<int>(required) + (lead_zero ? 1 : 0);
  std::memset(out, ' ', static_cast<std::size_t>(w - len));
  char* t = out + (w - len);
  if (negative) *t++ = '-';
  if (lead_zero) *t++ = '0';
  *t++ = '.';
  std::memcpy(t, p > 1 ? buf + 1 : buf, static_cast<std::size_t>(p));
  t += p;
  std::memset(t, '0', static_cast<std::size_t>(d - p));
  t += d - p;
  int mag = exponent < 0 ? -exponent : exponent;
  char sign = exponent < 0 ? '-' : '+';
  if (mag <= 99) {
    t[0] = 'E';
    t[1] = sign;
    t[2] = static_cast<char>('0' + mag / 10);
    t[3] = static_cast<char>('0' + mag % 10);
  } else {
    t[0] = sign;
    t[1] = static_cast<char>('0' + mag / 100);
    t[2] = static_cast<char>('0' + mag / 10 % 10);
    t[3] = static_cast<char>('0' + mag % 10);
  }
  return w;
}

}  // namespace depthseries
