// The digit arithmetic of the real editors against the C library's exact
// conversion, over every significand length and scale the fields use: raw
// bits, short decimals nudged by a unit in the last place, and exact halves
// (the ties that go to the even digit).
#include "recordio/output/scaled_digits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

using namespace depthseries;

namespace {

#if defined(__SIZEOF_INT128__)
constexpr bool kWideArithmetic = true;
#else
constexpr bool kWideArithmetic = false;  // every value to the general conversion
#endif

// The value of d significant digits, as the C library rounds them.
void reference_significand(double v, int d, std::uint64_t* digits, int* exponent) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", d - 1, std::fabs(v));
  std::uint64_t r = 0;
  const char* p = text;
  for (; *p != 'e'; ++p)
    if (*p != '.') r = r * 10 + static_cast<std::uint64_t>(*p - '0');
  *digits = r;
  *exponent = std::atoi(p + 1) + 1;
}

void check_significand(double v, int d) {
  std::uint64_t digits = 0, want = 0;
  int exponent = 0, want_exponent = 0;
  if (!detail::scaled_significand(v, d, &digits, &exponent)) {
    // Only values far from the fields' usual range may be left to the
    // general conversion.
    EXPECT_FALSE(kWideArithmetic && d <= 8 && std::fabs(v) >= 1e-6 && std::fabs(v) <= 1e6)
        << v << " d=" << d;
    return;
  }
  reference_significand(v, d, &want, &want_exponent);
  ASSERT_EQ(digits, want) << std::hexfloat << v << " d=" << d;
  ASSERT_EQ(exponent, want_exponent) << std::hexfloat << v << " d=" << d;
}

void check_integer(double v, int k) {
  std::uint64_t r = 0;
  if (!detail::scaled_integer(v, k, &r)) {
    EXPECT_FALSE(kWideArithmetic && k <= 8 && std::fabs(v) <= 1e6) << v << " k=" << k;
    return;
  }
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", k, std::fabs(v));
  std::uint64_t want = 0;
  for (const char* p = text; *p != 0; ++p)
    if (*p != '.') want = want * 10 + static_cast<std::uint64_t>(*p - '0');
  ASSERT_EQ(r, want) << std::hexfloat << v << " k=" << k;
}

// Random finite doubles of every exponent, and decimals near the fields'
// ties: n5 * 10^e, one unit either side and itself.
TEST(ScaledDigits, AgreeWithExactConversion) {
  std::mt19937_64 rng(26);
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v) || v == 0) continue;
    int d = 1 + static_cast<int>(rng() % 18);
    check_significand(v, d);
    check_integer(v, static_cast<int>(rng() % 20));
  }
  for (int i = 0; i < 200000; ++i) {
    int d = 1 + static_cast<int>(rng() % 18);
    int k = static_cast<int>(rng() % 8);
    char text[64];
    std::snprintf(text, sizeof text, "%llu5e%d",
                  static_cast<unsigned long long>(rng() % 1000000000000000000u),
                  static_cast<int>(rng() % 40) - 25);
    double t = std::strtod(text, nullptr);
    for (double v : {std::nextafter(t, 0.0), t, std::nextafter(t, 1e300), -t}) {
      check_significand(v, d);
      check_integer(v, k);
    }
  }
}

// Exact binary halves: every tie goes to the even digit, and a carry into a
// new digit moves the exponent.
TEST(ScaledDigits, ExactTiesAndCarries) {
  for (int e = -60; e <= 60; ++e) {
    for (std::uint64_t n = 1; n < 2048; ++n) {
      double v = std::ldexp(static_cast<double>(2 * n + 1), e);
      for (int d = 1; d <= 18; ++d) check_significand(v, d);
      for (int k = 0; k <= 6; ++k) check_integer(v, k);
    }
  }
  for (double v : {9.9995, 0.99995, 9999.5, 0.125, 0.375, 2.5, 99999.5, 1e-5, 1e22, 5e-324}) {
    for (int d = 1; d <= 18; ++d) check_significand(v, d);
    for (int k = 0; k <= 6; ++k) check_integer(v, k);
  }
}

}  // namespace
