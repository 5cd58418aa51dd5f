/*
 * Tests edit_fixed (F fields) and edit_exponent (E fields), which each write exactly w columns and
 * return w. Tables of worked texts pin down rounding, sign, the leading zero, overflow stars, NaN
 * and Infinity. Reference builders rebuild each expected text from snprintf's rounded digits under
 * the same layout rules. Random doubles, very wide fields, exact binary halves and decimal
 * near-halves are then run through both editors and the references.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "recordio/output/output.h"

using namespace depthseries;

namespace {

std::string fixed_field(double v, int w, int d) {
  // The '?' fill shows any column the editor leaves unwritten.
  std::string out(static_cast<std::size_t>(w), '?');
  EXPECT_EQ(edit_fixed(v, w, d, out.data()), w);
  return out;
}

std::string exponent_field(double v, int w, int d) {
  std::string out(static_cast<std::size_t>(w), '?');
  EXPECT_EQ(edit_exponent(v, w, d, out.data()), w);
  return out;
}

struct RealCase {
  double value;
  int w, d;
  const char* text;
};

const double INF = std::numeric_limits<double>::infinity();
const double NAN_ = std::numeric_limits<double>::quiet_NaN();
const double SUBNORMAL_MIN = std::numeric_limits<double>::denorm_min();

TEST(FieldReal, FixedWorkedFieldTexts) {
  // 99999.9995 rounds up to 100000.000, ten columns, so F9.3 overflows. -999.9999 rounds to
  // -1000.000, which still fits in nine. -0.0004 and -0.0005 show that the sign appears only when
  // a nonzero digit survives rounding.
  const RealCase cases[] = {
      {0.15, 9, 3, "    0.150"},
      {-0.15, 9, 3, "   -0.150"},
      {123.456, 9, 3, "  123.456"},
      {99999.999, 9, 3, "99999.999"},
      {-9999.999, 9, 3, "-9999.999"},
      {99999.9995, 9, 3, "*********"},
      {-999.9999, 9, 3, "-1000.000"},
      {0.0, 9, 3, "    0.000"},
      {-0.0, 9, 3, "    0.000"},
      {-0.0004, 9, 3, "    0.000"},
      {-0.0005, 9, 3, "   -0.001"},
      {1.0005, 9, 3, "    1.000"},
      {2.0005, 9, 3, "    2.001"},
      {0.5, 9, 3, "    0.500"},
      {282.5, 9, 3, "  282.500"},
      // Narrow fields: the leading 0 only with a column to spare.
      {0.15, 5, 3, "0.150"},
      {0.15, 4, 3, ".150"},
      {-0.15, 5, 3, "-.150"},
      {-0.15, 4, 3, "****"},
      {-0.0004, 4, 3, ".000"},
      {-0.0004, 5, 3, "0.000"},
      // Exact halves go to the even digit.
      {0.125, 5, 2, " 0.12"},
      {0.375, 5, 2, " 0.38"},
      {3.5, 5, 0, "   4."},
      {2.5, 5, 0, "   2."},
      {0.5, 3, 0, " 0."},
      {0.5, 2, 0, "0."},
      {0.5, 1, 0, "."},
      {1.5, 2, 0, "2."},
      {-1.5, 2, 0, "**"},
      {-0.5, 2, 0, "0."},  // rounds to zero: no sign
      // Held below / above the half.
      {14.645, 6, 2, " 14.64"},
      {10.935, 6, 2, " 10.94"},
      {1e22, 25, 1, "10000000000000000000000.0"},
      {-1e22, 25, 1, "*************************"},
      {SUBNORMAL_MIN, 6, 3, " 0.000"},
      {DBL_MAX, 9, 3, "*********"},
      // Special values, any field kind of width.
      {NAN_, 9, 3, " NaN     "},
      {-NAN_, 9, 3, " NaN     "},
      {INF, 9, 3, " Infinity"},
      {-INF, 10, 3, " -Infinity"},
      // Exactly as wide as the word and its sign: the blank gives way.
      {-INF, 9, 3, "-Infinity"},
      {INF, 8, 3, "Infinity"},
      {NAN_, 3, 1, "NaN"},
      {INF, 7, 3, "*******"},
      {NAN_, 2, 0, "**"},
  };
  for (const RealCase& c : cases) {
    EXPECT_EQ(fixed_field(c.value, c.w, c.d), c.text) << c.value << " in F" << c.w << "." << c.d;
  }
}

TEST(FieldReal, ExponentWorkedFieldTexts) {
  // The E form is 0.dddd followed by E and a sign with two digits. For an exponent above 99 the E
  // gives way to a sign and three digits: 9.9995e99 rounds to 0.1000 with exponent +101.
  const RealCase cases[] = {
      {12.34, 12, 4, "  0.1234E+02"},
      {-12.34, 12, 4, " -0.1234E+02"},
      {1.0, 12, 4, "  0.1000E+01"},
      {0.5, 12, 4, "  0.5000E+00"},
      {0.0, 12, 4, "  0.0000E+00"},
      {-0.0, 12, 4, "  0.0000E+00"},
      {123456.0, 12, 4, "  0.1235E+06"},
      {0.000012345, 12, 4, "  0.1234E-04"},
      {0.000012, 12, 4, "  0.1200E-04"},
      {0.1234, 12, 4, "  0.1234E+00"},
      {0.99995, 12, 4, "  0.1000E+01"},
      {9.9995e99, 12, 4, "  0.1000+101"},
      {1.0e99, 12, 4, "  0.1000+100"},
      {1.0e100, 12, 4, "  0.1000+101"},
      {1.0e-100, 12, 4, "  0.1000E-99"},
      {1.0e-99, 12, 4, "  0.1000E-98"},
      {SUBNORMAL_MIN, 12, 4, "  0.4941-323"},
      {-SUBNORMAL_MIN, 12, 4, " -0.4941-323"},
      {DBL_MAX, 12, 4, "  0.1798+309"},
      {-DBL_MAX, 10, 4, "-.1798+309"},
      // Narrow fields.
      {12.34, 10, 4, "0.1234E+02"},
      {12.34, 9, 4, ".1234E+02"},
      {-12.34, 10, 4, "-.1234E+02"},
      {-12.34, 11, 4, "-0.1234E+02"},
      {12.34, 8, 4, "********"},
      {0.0, 9, 4, ".0000E+00"},
      {-0.0, 9, 4, ".0000E+00"},
      // One significant digit; exact halves to even.
      {0.25, 8, 1, " 0.2E+00"},
      {0.35, 8, 1, " 0.3E+00"},  // 0.35 is held below the half
      {0.45, 8, 1, " 0.5E+00"},  // 0.45 is held above the half
      {2.5, 8, 1, " 0.2E+01"},
      {3.5, 8, 1, " 0.4E+01"},
      {9.5, 8, 1, " 0.1E+02"},
      {0.125, 9, 2, " 0.12E+00"},
      {0.375, 9, 2, " 0.38E+00"},
      {14.645, 10, 4, "0.1464E+02"},
      {10.935, 10, 4, "0.1094E+02"},
      {NAN_, 12, 4, " NaN        "},
      {-INF, 12, 4, " -Infinity  "},
      {INF, 12, 4, " Infinity   "},
  };
  for (const RealCase& c : cases) {
    EXPECT_EQ(exponent_field(c.value, c.w, c.d), c.text) << c.value << " in E" << c.w << "." << c.d;
  }
}

TEST(FieldReal, E12_4NeverOverflows) {
  // The widest E12.4 text, "-0.dddd+ddd", is 11 columns, so one blank is always left and column 2
  // always holds the leading 0.
  const double values[] = {-DBL_MAX, -1e-300, -SUBNORMAL_MIN, -0.99995, -123.0, 0.0};
  for (double v : values) {
    std::string f = exponent_field(v, 12, 4);
    EXPECT_EQ(f.find('*'), std::string::npos) << f;
    EXPECT_EQ(f[2], '0') << f;  // always its leading 0
  }
}

// Digits past every nonzero digit of the exact value are zeros, however many
// the field asks for.
TEST(FieldReal, VeryManyDigits) {
  // The reference is right-aligned against the field's end, because the editor pads on the left.
  std::string f = fixed_field(SUBNORMAL_MIN, 1200, 1100);
  ASSERT_EQ(f.size(), 1200u);
  char ref[1300];
  std::snprintf(ref, sizeof ref, "%.1100f", SUBNORMAL_MIN);
  EXPECT_EQ(f.substr(1200 - std::strlen(ref)), ref);
  // The tail is 906 columns: "0.", the 900 significant digits of %.899e (its first digit and the
  // 899 after its point), and "E+00".
  std::string e = exponent_field(0.1, 1000, 900);
  std::snprintf(ref, sizeof ref, "%.899e", 0.1);
  // Appended, not joined with +: g++ 12 with link-time optimisation warns
  // wrongly of an overflow in the joined form.
  std::string digits(1, ref[0]);
  digits.append(ref + 2, 899);
  EXPECT_EQ(e.substr(1000 - 906), "0." + digits + "E+00");
  // DBL_MAX has 309 integer digits; with the point and 4 decimals that is 314 columns, inside 320.
  std::string m = fixed_field(DBL_MAX, 320, 4);
  std::snprintf(ref, sizeof ref, "%.4f", DBL_MAX);
  EXPECT_EQ(m.substr(320 - std::strlen(ref)), ref);
}

// ---- Differential check against the C library's exact conversion ----------

std::string reference_special(double v, int w) {
  // Narrower than the word gives stars. Wider gives one leading blank, then the word
  // left-justified with trailing blanks: INF in 12 columns is " Infinity   ".
  std::string word = std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
  if (w < static_cast<int>(word.size())) return std::string(static_cast<std::size_t>(w), '*');
  if (w > static_cast<int>(word.size())) word = " " + word;
  return word + std::string(static_cast<std::size_t>(w) - word.size(), ' ');
}

std::string reference_fixed(double v, int w, int d) {
  if (!std::isfinite(v)) return reference_special(v, w);
  // 42 integer digits or more cannot fit: no need to write them all out.
  if (w <= 40 && std::fabs(v) >= 1e41) return std::string(static_cast<std::size_t>(w), '*');
  // Large enough for the 309 integer digits of DBL_MAX plus the decimals the tests ask for.
  static char buf[2048];
  std::snprintf(buf, sizeof buf, "%.*f", d, std::fabs(v));
  std::string s = buf;
  std::size_t point = s.find('.');
  std::string int_part = point == std::string::npos ? s : s.substr(0, point);
  std::string frac = point == std::string::npos ? "" : s.substr(point + 1);
  // The sign is only written if some digit is nonzero after rounding, so -0.0004 in F9.3 shows no
  // minus.
  bool negative = std::signbit(v) && s.find_first_of("123456789") != std::string::npos;
  // The leading 0 is dropped first and put back only if the field has a spare column: -0.15 in
  // F5.3 stays "-.150", in F9.3 it becomes "   -0.150".
  if (int_part == "0") int_part = "";
  std::string text = (negative ? "-" : "") + int_part + "." + frac;
  if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  if (int_part.empty() && static_cast<int>(text.size()) < w) {
    text = (negative ? "-0." : "0.") + frac;
  }
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

std::string reference_exponent(double v, int w, int d) {
  if (!std::isfinite(v)) return reference_special(v, w);
  char buf[64];
  // %.*e with d-1 decimals yields d significant digits. Since the E form writes 0.d..., its
  // exponent is one more than printf's. For 12.34 with d=4, printf gives "1.234e+01", which
  // becomes ".1234E+02". Zero gets exponent 0.
  std::snprintf(buf, sizeof buf, "%.*e", d - 1, std::fabs(v));
  std::string s = buf;
  std::size_t e = s.find('e');
  std::string digits = s.substr(0, 1) + (d > 1 ? s.substr(2, e - 2) : "");
  int exponent = v == 0 ? 0 : std::atoi(s.c_str() + e + 1) + 1;
  char part[16];
  if (std::abs(exponent) <= 99) {
    std::snprintf(part, sizeof part, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  } else {
    std::snprintf(part, sizeof part, "%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
  }
  std::string text = (v < 0 ? "-." : ".") + digits + part;
  if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  // The 0 goes after a minus sign, and only when a column is spare.
  if (static_cast<int>(text.size()) < w) text.insert(v < 0 ? 1 : 0, "0");
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

// Doubles of every magnitude: random bit patterns, and doubles next to a
// decimal half (k digits then a 5), where a rounding fault would show.
double random_double(std::mt19937_64& rng) {
  std::uint64_t bits = rng();
  // The bits%4 choice, (bits>>8)%3 and (bits>>16)&1 are all taken from the one drawn word.
  switch (bits % 4) {
    case 0:
    case 1: {
      // About half the values are raw bit patterns, so NaNs, infinities, subnormals and huge
      // values all occur.
      std::uint64_t pattern = rng();
      double v;
      std::memcpy(&v, &pattern, sizeof v);
      return v;
    }
    default: {
      // An integer part, k fraction digits and a final 5, at some scale.
      char text[64];
      // At most six integer digits, a point, 13 digits, the 5 and an exponent from -20 to 19, well
      // inside 64 characters. The value is then nudged one ulp up or down, or left as it is.
      int len = std::snprintf(text, sizeof text, "%u.", static_cast<unsigned>(rng() % 1000000));
      int k = static_cast<int>(rng() % 14);
      for (int i = 0; i < k; ++i) text[len++] = static_cast<char>('0' + rng() % 10);
      text[len++] = '5';
      std::snprintf(text + len, sizeof text - static_cast<std::size_t>(len), "e%d",
                    static_cast<int>(rng() % 40) - 20);
      double v = std::strtod(text, nullptr);
      switch ((bits >> 8) % 3) {
        case 0:
          v = std::nextafter(v, INFINITY);
          break;
        case 1:
          v = std::nextafter(v, -INFINITY);
          break;
        default:
          break;
      }
      return (bits >> 16) & 1 ? -v : v;
    }
  }
}

TEST(FieldReal, AgreesWithExactReferenceOnRandomDoubles) {
  std::mt19937_64 rng(20240611);
  char field[64];
  int failures = 0;
  // The loop stops once ten or more mismatches have been reported; each round can add two, one for
  // F and one for E.
  for (int n = 0; n < 1000000 && failures < 10; ++n) {
    double v = random_double(rng);
    // Widths 1 to 40 fit field[64]; F takes 0 to 20 decimals, and E takes 1 to 20 digits because
    // it needs at least one.
    int w = static_cast<int>(rng() % 40) + 1;
    int fd = static_cast<int>(rng() % 21);
    int ed = static_cast<int>(rng() % 20) + 1;
    edit_fixed(v, w, fd, field);
    std::string got(field, static_cast<std::size_t>(w));
    std::string want = reference_fixed(v, w, fd);
    if (got != want) {
      ADD_FAILURE() << std::hexfloat << v << " in F" << w << "." << fd << ": [" << got << "] want ["
                    << want << "]";
      ++failures;
    }
    edit_exponent(v, w, ed, field);
    got.assign(field, static_cast<std::size_t>(w));
    want = reference_exponent(v, w, ed);
    if (got != want) {
      ADD_FAILURE() << std::hexfloat << v << " in E" << w << "." << ed << ": [" << got << "] want ["
                    << want << "]";
      ++failures;
    }
  }
}

// Fixed fields of any double, wide enough for all its integer digits.
TEST(FieldReal, WideFixedFieldsAgreeWithReference) {
  std::mt19937_64 rng(7);
  // Widths 330 to 341 hold any double's 309 integer digits, a sign, the point and up to 11
  // decimals, so these fields never overflow.
  static char field[400];
  for (int n = 0; n < 20000; ++n) {
    std::uint64_t pattern = rng();
    double v;
    std::memcpy(&v, &pattern, sizeof v);
    int d = static_cast<int>(rng() % 12);
    int w = 330 + static_cast<int>(rng() % 12);
    edit_fixed(v, w, d, field);
    ASSERT_EQ(std::string(field, static_cast<std::size_t>(w)), reference_fixed(v, w, d))
        << std::hexfloat << v << " F" << w << "." << d;
  }
}

// Exact halves: (2j + 1) / 2^k has k fraction digits ending in 5, and rounds
// at the digit before it as a tie, in both field kinds.
TEST(FieldReal, ExactHalvesAgreeWithReference) {
  char field[64];
  for (int k = 1; k <= 14; ++k) {
    for (int j = 0; j < 2000; ++j) {
      // (2j+1)/2^k is exact in binary and has k fraction digits ending in 5. With k-1 decimals it
      // is a tie: k=3, j=0 gives 0.125, shown with two decimals.
      double v = std::ldexp(2.0 * j + 1, -k);
      for (double s : {v, -v}) {
        edit_fixed(s, 40, k - 1, field);
        ASSERT_EQ(std::string(field, 40), reference_fixed(s, 40, k - 1)) << s << " F40." << k - 1;
        char all[80];
        std::snprintf(all, sizeof all, "%.40e", s);
        std::string digits(all);
        digits = digits.substr(0, digits.find('e'));
        // The index of the last nonzero character in "d.ddd..." equals the count of significant
        // digits, because the point offsets the leading digit; a minus sign adds one, which is
        // taken off. Traced: "1.25000" gives 3.
        int significant = static_cast<int>(digits.find_last_not_of('0')) - (s < 0 ? 1 : 0);
        // 0.5 and other single-digit values give 0 here and are skipped.
        if (significant < 2) continue;  // 1 digit: nothing before the 5
        edit_exponent(s, 40, significant - 1, field);
        ASSERT_EQ(std::string(field, 40), reference_exponent(s, 40, significant - 1))
            << s << " E40." << significant - 1;
      }
    }
  }
}

// The fields of depth series records and their neighbours: decimal near-halves
// at the last shown digit, from 1e-25 to 1e25, where the integer road of
// the editors is taken, and just outside it.
TEST(FieldReal, NearHalvesOfEveryScaleAgreeWithReference) {
  std::mt19937_64 rng(14);
  char field[64];
  for (int n = 0; n < 200000; ++n) {
    int d = static_cast<int>(rng() % 19);
    int scale = static_cast<int>(rng() % 51) - 25;
    char text[64];
    // Up to eleven digits followed by a 5, scaled by 1e-25 to 1e25, so the 5 lands right after the
    // last shown digit of the F field with d decimals.
    std::snprintf(text, sizeof text, "%llu5e%d",
                  static_cast<unsigned long long>(rng() % 100000000000ull), scale);
    double v = std::strtod(text, nullptr);
    if (rng() & 1) v = std::nextafter(v, (rng() & 1) ? INFINITY : -INFINITY);
    if (rng() & 1) v = -v;
    int w = static_cast<int>(rng() % 30) + 1;
    edit_fixed(v, w, d, field);
    ASSERT_EQ(std::string(field, static_cast<std::size_t>(w)), reference_fixed(v, w, d))
        << std::hexfloat << v << " F" << w << "." << d;
    int e = d + 1;
    // The E field is given eight more columns than the F field and one more digit than the F
    // decimals, so it shows the same digits plus its exponent.
    edit_exponent(v, w + 8, e, field);
    ASSERT_EQ(std::string(field, static_cast<std::size_t>(w + 8)), reference_exponent(v, w + 8, e))
        << std::hexfloat << v << " E" << w + 8 << "." << e;
  }
}

}  // namespace
