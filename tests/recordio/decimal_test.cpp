#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "recordio/input/decimal_fast.h"
#include "recordio/input/input.h"

using namespace depthseries;

namespace {

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

DecimalResult convert(const std::string& s, double* v) {
  return decimal_to_double(s.data(), s.size(), v);
}

// The glibc conversion as the reference: correctly rounded, and ERANGE tells
// overflow (infinity) from underflow.
struct Reference {
  bool too_large;
  double value;
};
Reference reference(const std::string& s) {
  errno = 0;
  double v = std::strtod(s.c_str(), nullptr);
  return {std::isinf(v), v};
}

// Checks one text against the reference, through the quick road and the full
// conversion alike.
void expect_like_reference(const std::string& s) {
  SCOPED_TRACE(s.size() > 80 ? s.substr(0, 40) + "..." + s.substr(s.size() - 30) : s);
  Reference ref = reference(s);
  double v = 12345.0, full = 12345.0;
  DecimalResult r = convert(s, &v);
  DecimalResult rf = decimal_to_double_full(s.data(), s.size(), &full);
  if (ref.too_large) {
    EXPECT_EQ(r, DecimalResult::kTooLarge);
    EXPECT_EQ(rf, DecimalResult::kTooLarge);
  } else {
    ASSERT_EQ(r, DecimalResult::kOk);
    ASSERT_EQ(rf, DecimalResult::kOk);
    EXPECT_EQ(bits(v), bits(ref.value)) << v << " vs " << ref.value;
    EXPECT_EQ(bits(full), bits(ref.value));
  }
}

// Decimal digit strings, most significant first, for exact boundary values.
std::string times(std::string d, int f) {
  int carry = 0;
  for (std::size_t i = d.size(); i-- > 0;) {
    int x = (d[i] - '0') * f + carry;
    d[i] = static_cast<char>('0' + x % 10);
    carry = x / 10;
  }
  while (carry > 0) {
    d.insert(d.begin(), static_cast<char>('0' + carry % 10));
    carry /= 10;
  }
  return d;
}

// 2^twos * 5^fives.
std::string power_digits(int twos, int fives) {
  std::string d = "1";
  for (int i = 0; i < twos; ++i) d = times(d, 2);
  for (int i = 0; i < fives; ++i) d = times(d, 5);
  return d;
}

// a - b for decimal digit strings with a >= b.
std::string difference(std::string a, const std::string& b) {
  int borrow = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    std::size_t from_end = a.size() - 1 - i;
    int y = from_end < b.size() ? b[b.size() - 1 - from_end] - '0' : 0;
    int x = (a[i] - '0') - y - borrow;
    borrow = x < 0;
    a[i] = static_cast<char>('0' + (x + 10) % 10);
  }
  std::size_t first = a.find_first_not_of('0');
  return first == std::string::npos ? "0" : a.substr(first);
}

// The same digits less one in the last place (the number ends in a non-zero).
std::string minus_one_last(std::string d) {
  std::size_t i = d.size();
  while (d[--i] == '0') d[i] = '9';
  d[i] = static_cast<char>(d[i] - 1);
  return d;
}

struct Case {
  const char* text;
  DecimalResult result;
  double value;
};

TEST(Decimal, TokensOfTheGrammar) {
  const Case cases[] = {
      {"0.15", DecimalResult::kOk, 0.15},
      {".5", DecimalResult::kOk, 0.5},
      {"5.", DecimalResult::kOk, 5.0},
      {"15", DecimalResult::kOk, 15.0},
      {"2.5e-1", DecimalResult::kOk, 0.25},
      {"2.5E-1", DecimalResult::kOk, 0.25},
      {"2.5d-1", DecimalResult::kOk, 0.25},
      {"2.5Q-1", DecimalResult::kOk, 0.25},
      {"2.5q+1", DecimalResult::kOk, 25.0},
      {"-0.3", DecimalResult::kOk, -0.3},
      {"+0.3", DecimalResult::kOk, 0.3},
      {"1.5-3", DecimalResult::kOk, 0.0015},
      {"1.5+3", DecimalResult::kOk, 1500.0},
      {"1e", DecimalResult::kOk, 1.0},
      {"1e+", DecimalResult::kOk, 1.0},  // an exponent without digits is 0
      {"0.1234E+00", DecimalResult::kOk, 0.1234},
      {"0.1234-100", DecimalResult::kOk, 1.234E-101},
      {"273.150", DecimalResult::kOk, 273.15},
      {"-0.050", DecimalResult::kOk, -0.05},
      {"000123.4500", DecimalResult::kOk, 123.45},
      {"1e0000000000000000000000002", DecimalResult::kOk, 100.0},
      {"0e99999999999999999999", DecimalResult::kOk, 0.0},
      {"1e-99999999999999999999", DecimalResult::kOk, 0.0},
      {"1e-400", DecimalResult::kOk, 0.0},
      {"1e400", DecimalResult::kTooLarge, 0.0},
      {"1e99999999999999999999", DecimalResult::kTooLarge, 0.0},
      {"1e5+3", DecimalResult::kMalformed, 0.0},
      {"1e3.", DecimalResult::kMalformed, 0.0},
      {"1.2.3", DecimalResult::kMalformed, 0.0},
      {"1ee3", DecimalResult::kMalformed, 0.0},
      {".", DecimalResult::kMalformed, 0.0},
      {"", DecimalResult::kMalformed, 0.0},
      {"-", DecimalResult::kMalformed, 0.0},
      {"e5", DecimalResult::kMalformed, 0.0},
      {"1x", DecimalResult::kMalformed, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double v = 777.0;
    DecimalResult r = convert(c.text, &v);
    EXPECT_EQ(r, c.result);
    if (c.result == DecimalResult::kOk) {
      EXPECT_EQ(bits(v), bits(c.value)) << v;
    } else {
      EXPECT_EQ(v, 777.0);  // left alone on failure
    }
  }
}

TEST(Decimal, SignedZeroes) {
  for (const char* s : {"-0", "-0.0", "-.0e5", "-1e-400", "-0.1e-330", "-1-999"}) {
    SCOPED_TRACE(s);
    double v = 1.0;
    ASSERT_EQ(convert(s, &v), DecimalResult::kOk);
    EXPECT_EQ(bits(v), bits(-0.0));
  }
  double v = -1.0;
  ASSERT_EQ(convert("0", &v), DecimalResult::kOk);
  EXPECT_EQ(bits(v), bits(0.0));
}

// Underflow is settled by magnitude, not by the written exponent: these have
// large positive or negative written exponents and ordinary values.
TEST(Decimal, MagnitudeNotWrittenExponent) {
  double v;
  ASSERT_EQ(convert("0.000000000000000000000000000000001e340", &v), DecimalResult::kOk);
  EXPECT_EQ(v, 1e307);
  ASSERT_EQ(convert("100000000000000000000000000000e-340", &v), DecimalResult::kOk);
  EXPECT_EQ(bits(v), bits(1e-311));
  ASSERT_EQ(convert("0.00000000001e320", &v), DecimalResult::kTooLarge);
}

TEST(Decimal, SubnormalBoundary) {
  const double min_sub = std::nextafter(0.0, 1.0);
  double v;
  ASSERT_EQ(convert("4.9406564584124654e-324", &v), DecimalResult::kOk);
  EXPECT_EQ(bits(v), bits(min_sub));
  ASSERT_EQ(convert("2.2250738585072014e-308", &v), DecimalResult::kOk);
  EXPECT_EQ(v, DBL_MIN);

  // Half the smallest subnormal is 2^-1075 = 5^1075 * 10^-1075, exactly.
  const std::string half = power_digits(0, 1075);
  ASSERT_EQ(convert(half + "e-1075", &v), DecimalResult::kOk);
  EXPECT_EQ(bits(v), bits(0.0)) << "an exact tie goes to the even zero";
  ASSERT_EQ(convert("-" + half + "e-1075", &v), DecimalResult::kOk);
  EXPECT_EQ(bits(v), bits(-0.0));
  ASSERT_EQ(convert(half + "000000001e-1084", &v), DecimalResult::kOk);
  EXPECT_EQ(bits(v), bits(min_sub)) << "just above half";
  ASSERT_EQ(convert(minus_one_last(half) + "999e-1078", &v), DecimalResult::kOk);
  EXPECT_EQ(bits(v), bits(0.0)) << "just below half";
  ASSERT_EQ(convert("2.4703282292062327e-324", &v), DecimalResult::kOk);
  EXPECT_EQ(bits(v), bits(0.0));
  ASSERT_EQ(convert("2.4703282292062328e-324", &v), DecimalResult::kOk);
  EXPECT_EQ(bits(v), bits(min_sub));
  // Three halves of the smallest subnormal: a tie between 1 and 2 units,
  // going to the even 2.
  const std::string tripled = times(half, 3);
  ASSERT_EQ(convert(tripled + "e-1075", &v), DecimalResult::kOk);
  EXPECT_EQ(bits(v), bits(2 * min_sub));
}

TEST(Decimal, OverflowBoundary) {
  double v;
  ASSERT_EQ(convert("1.7976931348623157e308", &v), DecimalResult::kOk);
  EXPECT_EQ(v, DBL_MAX);
  ASSERT_EQ(convert("1.7976931348623158e308", &v), DecimalResult::kOk);
  EXPECT_EQ(v, DBL_MAX);
  EXPECT_EQ(convert("1.7976931348623159e308", &v), DecimalResult::kTooLarge);
  EXPECT_EQ(convert("-1.7976931348623159e308", &v), DecimalResult::kTooLarge);

  // DBL_MAX plus half an ulp is 2^1024 - 2^970: a tie that goes to the even
  // neighbour, which is past the largest double.
  const std::string tie = difference(power_digits(1024, 0), power_digits(970, 0));
  EXPECT_EQ(convert(tie, &v), DecimalResult::kTooLarge);
  EXPECT_EQ(convert(tie + ".0000000001", &v), DecimalResult::kTooLarge);
  ASSERT_EQ(convert(minus_one_last(tie) + ".999", &v), DecimalResult::kOk);
  EXPECT_EQ(v, DBL_MAX);
  ASSERT_EQ(convert("-" + minus_one_last(tie) + ".999", &v), DecimalResult::kOk);
  EXPECT_EQ(v, -DBL_MAX);
}

// The exact decimal value of a long double, in scientific notation.
std::string exact_text(long double x) {
  char buf[1400];
  std::snprintf(buf, sizeof buf, "%.1150Le", x);
  // Drop the trailing zeros of the mantissa, keep the exponent.
  std::string s = buf;
  std::size_t e = s.find('e');
  std::string mantissa = s.substr(0, e);
  while (mantissa.back() == '0') mantissa.pop_back();
  if (mantissa.back() == '.') mantissa.pop_back();
  return mantissa + s.substr(e);
}

// Midpoints between neighbouring doubles (exact in long double), written out
// in full, cut short, and nudged: the cases where a conversion that is not
// correctly rounded goes wrong.
TEST(Decimal, HardCasesNearTies) {
  std::mt19937_64 rng(20240613);
  std::uniform_int_distribution<int> exponent(-1074, 1023);
  for (int n = 0; n < 3000; ++n) {
    std::uint64_t b = rng() & 0x7FFFFFFFFFFFFFFFull;
    double x;
    std::memcpy(&x, &b, sizeof x);
    if (n % 3 == 0) x = std::ldexp(1.0 + static_cast<double>(rng() % 1000) / 1000.0, exponent(rng));
    if (!std::isfinite(x) || x == DBL_MAX) continue;
    double next = std::nextafter(x, INFINITY);
    long double mid = (static_cast<long double>(x) + static_cast<long double>(next)) / 2;
    std::string exact = exact_text(mid);
    expect_like_reference(exact);
    std::size_t e = exact.find('e');
    std::string mantissa = exact.substr(0, e), exp = exact.substr(e);
    expect_like_reference(mantissa + "0000000000000000000001" + exp);
    if (n % 10 == 0) {
      // Past any digit buffer: only "something non-zero follows" is left.
      expect_like_reference(mantissa + std::string(900, '0') + exp);
      expect_like_reference(mantissa + std::string(900, '0') + "1" + exp);
    }
    if (mantissa.size() > 20) {
      for (std::size_t cut : {18, 19, 20, 22, 25}) {
        expect_like_reference(mantissa.substr(0, cut) + exp);
      }
    }
    if (HasFailure()) return;
  }
}

// Random 1 to 25 digit mantissas over the whole exponent range.
TEST(Decimal, RandomAgainstReference) {
  std::mt19937_64 rng(7);
  for (int n = 0; n < 200000; ++n) {
    int digits = 1 + static_cast<int>(rng() % 25);
    std::string s;
    if (rng() % 4 == 0) s += '-';
    int point = static_cast<int>(rng() % (digits + 1));
    for (int k = 0; k < digits; ++k) {
      if (k == point) s += '.';
      s += static_cast<char>('0' + rng() % 10);
    }
    int range = n % 2 ? 30 : 700;
    int e = static_cast<int>(rng() % (2 * range + 1)) - range;
    if (e != 0 || rng() % 2) s += "e" + std::to_string(e);
    expect_like_reference(s);
    if (HasFailure()) return;
  }
}

// A mantissa far longer than any buffer: the dropped digits still decide.
TEST(Decimal, VeryLongMantissas) {
  std::string ones = "1" + std::string(5000, '0') + "1e-5000";
  expect_like_reference(ones);
  expect_like_reference("0." + std::string(4000, '0') + "123456789e4000");
  expect_like_reference(std::string(3000, '9') + "e-3000");
  std::string zeros = std::string(2000, '0') + "." + std::string(2000, '0');
  double v = 1.0;
  ASSERT_EQ(convert("-" + zeros, &v), DecimalResult::kOk);
  EXPECT_EQ(bits(v), bits(-0.0));
}

}  // namespace
