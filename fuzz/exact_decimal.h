// The exact decimal expansion of a double by plain big-number arithmetic, and
// rounding of it, ties to even: the reference the real field editors are
// held to. Slow and simple on purpose.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace exact {

// A finite nonzero magnitude as digits (no leading zeros) and the place of
// the point: the value is 0.DIGITS * 10^point.
struct Decimal {
  std::string digits;
  int point;
};

// Little-endian limbs of base 10^9.
using Big = std::vector<std::uint32_t>;

inline void multiply(Big& b, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : b) {
    std::uint64_t v = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(v % 1000000000u);
    carry = v / 1000000000u;
  }
  while (carry) {
    b.push_back(static_cast<std::uint32_t>(carry % 1000000000u));
    carry /= 1000000000u;
  }
}

inline std::string to_text(const Big& b) {
  std::string s = std::to_string(b.back());
  for (std::size_t i = b.size() - 1; i-- > 0;) {
    std::string part = std::to_string(b[i]);
    s += std::string(9 - part.size(), '0') + part;
  }
  return s;
}

inline Decimal expand(double magnitude) {
  int e2 = 0;
  double fraction = std::frexp(magnitude, &e2);  // magnitude = fraction * 2^e2
  // 53 bits of mantissa as an integer m: magnitude = m * 2^(e2 - 53).
  std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  int q = e2 - 53;
  Big b{static_cast<std::uint32_t>(m % 1000000000u)};
  std::uint64_t high = m / 1000000000u;
  while (high) {
    b.push_back(static_cast<std::uint32_t>(high % 1000000000u));
    high /= 1000000000u;
  }
  int fraction_digits = 0;
  if (q >= 0) {
    for (int k = 0; k < q; ++k) multiply(b, 2);
  } else {
    // m / 2^-q = m * 5^-q / 10^-q
    for (int k = 0; k < -q; ++k) multiply(b, 5);
    fraction_digits = -q;
  }
  std::string s = to_text(b);
  return Decimal{s, static_cast<int>(s.size()) - fraction_digits};
}

// Adds one to a digit string; true when it grew a digit.
inline bool increment(std::string& s) {
  for (std::size_t i = s.size(); i-- > 0;) {
    if (s[i] != '9') {
      ++s[i];
      return false;
    }
    s[i] = '0';
  }
  s.insert(s.begin(), '1');
  return true;
}

// The first `keep` digits of d (keep may be 0 or less: nothing kept), rounded
// by the digits after them, ties to even. Returns the kept digits, "0" for
// none; *grew tells that a carry made one digit more.
inline std::string round_digits(const Decimal& d, long keep, bool* grew) {
  *grew = false;
  std::string kept;
  int first_dropped;  // the first digit cut off
  bool rest_nonzero;  // any nonzero digit after it
  if (keep <= 0) {
    kept = "0";
    first_dropped = keep == 0 ? d.digits[0] - '0' : 0;
    rest_nonzero = keep == 0 ? d.digits.find_first_not_of('0', 1) != std::string::npos : true;
  } else if (static_cast<std::size_t>(keep) >= d.digits.size()) {
    return d.digits + std::string(static_cast<std::size_t>(keep) - d.digits.size(), '0');
  } else {
    kept = d.digits.substr(0, static_cast<std::size_t>(keep));
    first_dropped = d.digits[static_cast<std::size_t>(keep)] - '0';
    rest_nonzero =
        d.digits.find_first_not_of('0', static_cast<std::size_t>(keep) + 1) != std::string::npos;
  }
  bool up = first_dropped > 5 || (first_dropped == 5 && rest_nonzero) ||
            (first_dropped == 5 && !rest_nonzero && (kept.back() - '0') % 2 == 1);
  if (up) *grew = increment(kept);
  return kept;
}

}  // namespace exact
