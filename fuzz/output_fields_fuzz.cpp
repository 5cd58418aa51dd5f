// The output field editors (Iw, Fw.d, Ew.d, Aw) over random values, widths and
// digits, each field compared byte for byte with the field rules applied to
// the exact decimal expansion of the value (exact_decimal.h).
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/exact_decimal.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"
#include "recordio/output/output.h"

using namespace depthseries;

namespace {

std::string right_aligned(const std::string& text, int w) {
  if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

// NaN and infinities: a blank, the word, blanks; the blank goes when the
// field is exactly as wide as the word; asterisks when narrower.
std::string special_field(double v, int w) {
  std::string word = std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
  if (w < static_cast<int>(word.size())) return std::string(static_cast<std::size_t>(w), '*');
  if (w == static_cast<int>(word.size())) return word;
  return " " + word + std::string(static_cast<std::size_t>(w) - word.size() - 1, ' ');
}

std::string fixed_field(double v, int w, int d) {
  if (!std::isfinite(v)) return special_field(v, w);
  std::string r = "0";
  if (v != 0) {
    exact::Decimal x = exact::expand(std::fabs(v));
    bool grew;
    r = exact::round_digits(x, static_cast<long>(x.point) + d, &grew);
  }
  if (r.size() < static_cast<std::size_t>(d) + 1)
    r.insert(0, static_cast<std::size_t>(d) + 1 - r.size(), '0');
  std::string integer = r.substr(0, r.size() - static_cast<std::size_t>(d));
  std::string fraction = r.substr(r.size() - static_cast<std::size_t>(d));
  bool all_zero = r.find_first_not_of('0') == std::string::npos;
  bool negative = std::signbit(v) && !all_zero;
  std::size_t nz = integer.find_first_not_of('0');
  integer = nz == std::string::npos ? "" : integer.substr(nz);
  std::string text = (negative ? "-" : "") + integer + "." + fraction;
  if (static_cast<int>(text.size()) > w) return right_aligned(text, w);
  if (integer.empty() && static_cast<int>(text.size()) < w) text.insert(negative ? 1 : 0, "0");
  return right_aligned(text, w);
}

std::string exponent_field(double v, int w, int d) {
  if (!std::isfinite(v)) return special_field(v, w);
  std::string digits(static_cast<std::size_t>(d), '0');
  int e = 0;
  if (v != 0) {
    exact::Decimal x = exact::expand(std::fabs(v));
    bool grew;
    digits = exact::round_digits(x, d, &grew);
    e = x.point;
    if (grew) {
      digits.pop_back();
      ++e;
    }
  }
  int mag = e < 0 ? -e : e;
  std::string number = std::to_string(mag);
  std::string exponent;
  if (mag <= 99) {
    exponent = std::string("E") + (e < 0 ? "-" : "+") + (mag < 10 ? "0" : "") + number;
  } else {
    exponent = std::string(e < 0 ? "-" : "+") + number;
  }
  bool negative = v < 0;
  std::string text = (negative ? "-" : "") + std::string(".") + digits + exponent;
  if (static_cast<int>(text.size()) > w) return right_aligned(text, w);
  if (static_cast<int>(text.size()) < w) text.insert(negative ? 1 : 0, "0");
  return right_aligned(text, w);
}

// Runs one editor into a buffer of exactly w bytes (an overrun is a heap
// overflow) and compares it with the expected field.
template <typename Edit>
void check_field(const char* what, double v, int w, int d, const std::string& want, Edit edit) {
  std::vector<char> out(static_cast<std::size_t>(w), '#');
  int n = edit(out.data());
  FUZZ_CHECK(n == w, "%s returned %d for w=%d", what, n, w);
  std::string got(out.begin(), out.end());
  FUZZ_CHECK(got == want, "%s%d.%d of %a (%.17g):\n   got [%s]\n  want [%s]", what, w, d, v, v,
             got.c_str(), want.c_str());
}

double pick_value(FuzzBytes& b) {
  std::uint8_t mode = b.take<std::uint8_t>();
  switch (mode & 3) {
    case 0:
      return b.take<double>();
    case 1: {
      // Few significant bits: exact binary fractions, many of them decimal
      // halves at some digit.
      std::int32_t k = b.take<std::int32_t>();
      std::int16_t s = b.take<std::int16_t>();
      return std::ldexp(static_cast<double>(k), s % 1100);
    }
    case 2: {
      // Near a decimal half: k / 10^j rounded to a double.
      std::int64_t k = b.take<std::int64_t>();
      std::uint8_t j = b.take<std::uint8_t>();
      return static_cast<double>(k) / std::pow(10.0, j % 40);
    }
    default: {
      const double specials[] = {0.0,       -0.0,      NAN,      -NAN,    INFINITY,
                                 -INFINITY, DBL_MAX,   -DBL_MAX, DBL_MIN, 4.9406564584124654e-324,
                                 0.99995,   9.9995e99, 0.5,      -0.0005, 1e100,
                                 1e-100};
      return specials[b.take<std::uint8_t>() % (sizeof specials / sizeof specials[0])];
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes b{data, size};
  double v = pick_value(b);
  std::uint8_t shape = b.take<std::uint8_t>();
  std::uint16_t d_raw = b.take<std::uint16_t>();
  std::int8_t slack = b.take<std::int8_t>();
  std::uint16_t w_raw = b.take<std::uint16_t>();

  // Fixed: d up to past the 1074 fraction digits any double can have; the
  // width near what the value needs, or anywhere up to 1400.
  int d = (shape & 1) ? d_raw % 1200 : d_raw % 12;
  int w = (shape & 2) ? 1 + w_raw % 1400 : d + 2 + slack;
  if (w < 1) w = 1;
  check_field("F", v, w, d, fixed_field(v, w, d),
              [&](char* out) { return edit_fixed(v, w, d, out); });

  // Exponent: d from 1 to past the 767 significant digits a double can have.
  int de = 1 + ((shape & 4) ? d_raw % 900 : d_raw % 12);
  int we = (shape & 8) ? 1 + w_raw % 1000 : de + 6 + slack % 4;
  if (we < 1) we = 1;
  check_field("E", v, we, de, exponent_field(v, we, de),
              [&](char* out) { return edit_exponent(v, we, de, out); });

  // Integer: the same bits as a 32-bit value.
  std::int32_t i;
  std::memcpy(&i, &v, sizeof i);
  int wi = 1 + w_raw % 14;
  std::string digits = std::to_string(static_cast<long long>(i));
  check_field("I", v, wi, 0, right_aligned(digits, wi),
              [&](char* out) { return edit_integer(i, wi, out); });

  // Text: the rest of the input as the value.
  std::string text(reinterpret_cast<const char*>(b.p), b.n);
  int wt = 1 + slack % 8 + static_cast<int>(text.size());
  if (wt < 1) wt = 1;
  std::string want_text = wt >= static_cast<int>(text.size())
                              ? std::string(static_cast<std::size_t>(wt) - text.size(), ' ') + text
                              : text.substr(0, static_cast<std::size_t>(wt));
  check_field("A", v, wt, 0, want_text, [&](char* out) {
    return edit_text(text.data(), static_cast<int>(text.size()), wt, out);
  });
  return 0;
}
