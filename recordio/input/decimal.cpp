// Decimal text to the nearest double, ties to even, for every input.
#include <charconv>
#include <cstdint>
#include <system_error>

#include "recordio/input/decimal_fast.h"
#include "recordio/input/input.h"
#include "recordio/input/number_scan.h"

namespace depthseries {

namespace {

// Significant digits handed on as they are. Any midpoint between two doubles
// has fewer significant digits than this, so the digits after it only matter
// as "something non-zero follows", which one extra digit 1 carries.
constexpr int kKeptDigits = 800;
// A sign, the kept digits, the sticky digit, 'e', an exponent sign and digits.
constexpr int kBufferSize = kKeptDigits + 16;

// Exponents are kept far from overflow; anything this large is settled by
// magnitude long before it matters.
constexpr std::int64_t kExponentCap = 1000000000;

// The digits of the full road. The mantissa's significant digits go to buf
// from index 1 (room for a '-' before them), the value being
// digits * 10^scale.
struct FullDigits {
  char buf[kBufferSize];
  int kept = 0;           // significant digits in buf
  int pending_zeros = 0;  // zeros seen after the last non-zero digit
  bool sticky = false;    // a non-zero digit was dropped
  std::int64_t scale = 0;
  std::int64_t exponent = 0;

  void mantissa_digit(unsigned d, bool after_point) {
    if (after_point) --scale;
    if (d == 0) {
      // Leading zeros are nothing; inner and trailing ones wait until a
      // non-zero digit shows they are inner.
      if (kept > 0) ++pending_zeros;
      return;
    }
    // Put the waiting zeros, then the digit, as far as room allows; what is
    // past the room raises the scale instead.
    for (int z = 0; z <= pending_zeros; ++z) {
      char c = z < pending_zeros ? '0' : static_cast<char>('0' + d);
      if (kept < kKeptDigits) {
        buf[1 + kept++] = c;
      } else {
        ++scale;
        if (c != '0') sticky = true;
      }
    }
    pending_zeros = 0;
  }
  // Exponents are kept far from overflow.
  void exponent_digit(unsigned d) {
    if (exponent < kExponentCap) exponent = exponent * 10 + static_cast<std::int64_t>(d);
  }
};

}  // namespace

DecimalResult decimal_to_double_full(const char* text, std::size_t length, double* out) {
  NumberParts parts;
  FullDigits d;
  scan_number(text, text + length, &parts, d);
  if (parts.end != text + length) return DecimalResult::kMalformed;
  if (parts.mantissa_digits() == 0) return DecimalResult::kMalformed;
  bool negative = parts.negative();
  // Trailing zeros were left out of the digits: they scale the value.
  std::int64_t scale = d.scale + d.pending_zeros;
  bool exponent_negative = parts.exponent_sign != nullptr && *parts.exponent_sign == '-';
  std::int64_t exponent = exponent_negative ? -d.exponent : d.exponent;
  // The text for from_chars: the digits, with the '-' before them if any.
  d.buf[0] = '-';
  char* buf = negative ? d.buf : d.buf + 1;
  int start = negative ? 1 : 0;
  int kept = d.kept;
  bool sticky = d.sticky;

  if (kept == 0) {
    *out = negative ? -0.0 : 0.0;
    return DecimalResult::kOk;
  }
  if (sticky) {
    buf[start + kept++] = '1';
    --scale;
  }
  std::int64_t e = exponent + scale;
  // The value lies in [10^(magnitude-1), 10^magnitude).
  const std::int64_t magnitude = kept + e;
  if (magnitude - 1 >= 309) return DecimalResult::kTooLarge;
  if (magnitude <= -324) {
    *out = negative ? -0.0 : 0.0;
    return DecimalResult::kOk;
  }
  int n = start + kept;
  buf[n++] = 'e';
  if (e < 0) {
    buf[n++] = '-';
    e = -e;
  }
  char digits[8];
  int nd = 0;
  do {
    digits[nd++] = static_cast<char>('0' + e % 10);
    e /= 10;
  } while (e > 0);
  while (nd > 0) buf[n++] = digits[--nd];

  double v = 0.0;
  std::from_chars_result r = std::from_chars(buf, buf + n, v);
  if (r.ec == std::errc::result_out_of_range) {
    // Out of range means rounded to zero or to infinity; the magnitude tells
    // which.
    if (magnitude > 0) return DecimalResult::kTooLarge;
    *out = negative ? -0.0 : 0.0;
    return DecimalResult::kOk;
  }
  if (r.ec != std::errc() || r.ptr != buf + n) return DecimalResult::kMalformed;
  *out = v;
  return DecimalResult::kOk;
}

DecimalResult decimal_to_double(const char* text, std::size_t length, double* out) {
  double v = 0.0;
  const char* stop = decimal_fast(text, text + length, &v);
  // A null stop is no quick result, also for an empty text at a null pointer.
  if (stop != nullptr && stop == text + length) {
    *out = v;
    return DecimalResult::kOk;
  }
  return decimal_to_double_full(text, length, out);
}

}  // namespace depthseries
