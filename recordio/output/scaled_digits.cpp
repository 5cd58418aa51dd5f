#include "recordio/output/scaled_digits.h"

#include <cstring>

namespace depthseries::detail {

#if defined(__SIZEOF_INT128__)

namespace {

// GCC and Clang give 128-bit integers on 64-bit targets.
__extension__ typedef unsigned __int128 Wide;

constexpr int kPowerMax = 38;  // 10^38 < 2^128

constexpr Wide power_of_ten(int k) {
  Wide p = 1;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

struct PowerTable {
  Wide p[kPowerMax + 1];
  int bits[kPowerMax + 1];  // bits of 10^k
};

constexpr PowerTable make_powers() {
  PowerTable t{};
  for (int k = 0; k <= kPowerMax; ++k) {
    t.p[k] = power_of_ten(k);
    int b = 0;
    for (Wide v = t.p[k]; v != 0; v >>= 1) ++b;
    t.bits[k] = b;
  }
  return t;
}

constexpr PowerTable kPowers = make_powers();

int bit_length(std::uint64_t v) { return v == 0 ? 0 : 64 - __builtin_clzll(v); }

// m * 2^q of a finite nonzero |value|.
void split(double value, std::uint64_t* m, int* q) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) {
    *m = fraction;
    *q = -1074;
  } else {
    *m = fraction | (std::uint64_t{1} << 52);
    *q = biased - 1075;
  }
}

// 10^k below 2^64, for the one-multiply road of scale.
constexpr std::uint64_t kPowers64[20] = {1u,
                                         10u,
                                         100u,
                                         1000u,
                                         10000u,
                                         100000u,
                                         1000000u,
                                         10000000u,
                                         100000000u,
                                         1000000000u,
                                         10000000000u,
                                         100000000000u,
                                         1000000000000u,
                                         10000000000000u,
                                         100000000000000u,
                                         1000000000000000u,
                                         10000000000000000u,
                                         100000000000000000u,
                                         1000000000000000000u,
                                         10000000000000000000u};

// m * 2^q * 10^k: its integer part and whether the rest is below, at or
// above one half (-1, 0, 1). False where an operand does not fit.
inline bool scale(std::uint64_t m, int q, int k, Wide* whole, int* rest) {
  // The usual field: a fraction of a power of two times a small power of
  // ten. m < 2^53 and 10^k < 2^64, so their product fits in 117 bits from
  // one 64-bit multiply, and a shift of 1 to 127 bits splits it; this is
  // the general road below with its checks known to pass.
  if (static_cast<unsigned>(k) <= 19 && q < 0 && q >= -127) {
    Wide num = static_cast<Wide>(m) * kPowers64[k];
    int shift = -q;
    Wide half = Wide{1} << (shift - 1);
    Wide low = num & ((half << 1) - 1);
    *whole = num >> shift;
    *rest = low < half ? -1 : (low == half ? 0 : 1);
    return true;
  }
  // A large value shown with fewer digits than its integer part has:
  // m * 2^q over 10^-k, where numerator and denominator both fit in 63 bits,
  // is one 64-bit division (the general road does the same in 128 bits).
  if (k < 0 && k >= -18) {
    std::uint64_t p = kPowers64[-k];  // below 2^60
    std::uint64_t num = m, den = p;
    bool fits;
    if (q < 0) {
      fits = q >= -63 && (p >> (63 + q)) == 0;  // p * 2^-q < 2^63
      if (fits) den = p << -q;
    } else {
      fits = bit_length(m) + q <= 63;
      if (fits) num = m << q;
    }
    if (fits) {
      std::uint64_t low = num % den;
      *whole = num / den;
      std::uint64_t twice = low << 1;  // low < den < 2^63
      *rest = twice < den ? -1 : (twice == den ? 0 : 1);
      return true;
    }
  }
  if (k > kPowerMax || -k > kPowerMax) return false;
  int mb = bit_length(m);
  Wide num = m;
  Wide den = 1;
  int shift = 0;  // a denominator that is a power of two: 2^shift
  if (k >= 0) {
    if (mb + kPowers.bits[k] > 127) return false;
    num *= kPowers.p[k];
  } else {
    den = kPowers.p[-k];
  }
  int num_bits = mb + (k >= 0 ? kPowers.bits[k] : 0);
  if (q >= 0) {
    if (num_bits + q > 127) return false;
    num <<= q;
  } else if (k >= 0) {
    shift = -q;
  } else {
    if (kPowers.bits[-k] - q > 127) return false;
    den <<= -q;
  }
  if (den == 1) {
    if (shift == 0) {
      *whole = num;
      *rest = -1;
      return true;
    }
    if (shift > 127) {
      // num < 2^127 <= 2^(shift-1): below one half.
      *whole = 0;
      *rest = -1;
      return true;
    }
    Wide half = Wide{1} << (shift - 1);
    Wide low = num & ((half << 1) - 1);
    *whole = num >> shift;
    *rest = low < half ? -1 : (low == half ? 0 : 1);
    return true;
  }
  *whole = num / den;
  Wide low = num % den;
  // 2 * low against den; low < den < 2^127, so the double fits.
  Wide twice = low << 1;
  *rest = twice < den ? -1 : (twice == den ? 0 : 1);
  return true;
}

Wide round_half_even(Wide whole, int rest) {
  return rest > 0 || (rest == 0 && (whole & 1) != 0) ? whole + 1 : whole;
}

constexpr std::uint64_t kBelowLimit = 10000000000000000000u;  // 10^19

}  // namespace

bool scaled_integer(double value, int k, std::uint64_t* rounded) {
  if (value == 0) {
    *rounded = 0;
    return true;
  }
  std::uint64_t m;
  int q;
  split(value, &m, &q);
  Wide whole;
  int rest;
  if (!scale(m, q, k, &whole, &rest)) return false;
  Wide r = round_half_even(whole, rest);
  if (r >= kBelowLimit) return false;
  *rounded = static_cast<std::uint64_t>(r);
  return true;
}

bool scaled_significand(double value, int d, std::uint64_t* digits, int* exponent) {
  if (d < 1 || d > 18) return false;
  std::uint64_t m;
  int q;
  split(value, &m, &q);
  // floor(log2 |value|), then floor(log10 |value|) or one less:
  // 1262611 / 2^22 is just above log10(2).
  int e2 = bit_length(m) - 1 + q;
  int x = ((e2 * 1262611) >> 22) + 1;
  // The usual field, as the loop below takes it with scale's one-multiply
  // road: the digits come from one multiply and a shift, a second multiply
  // where x was one too small, and the rest is looked at only once they
  // are known. Anything unusual starts the loop afresh.
  if (q < 0 && q >= -127 && d - x >= 1 && d - x <= 19) {
    int k = d - x, shift = -q;
    std::uint64_t lowest = kPowers64[d - 1], highest = kPowers64[d];
    Wide num = static_cast<Wide>(m) * kPowers64[k];
    Wide whole = num >> shift;
    int moved = 0;
    if (whole >= highest) {
      moved = 1;
      num = static_cast<Wide>(m) * kPowers64[k - 1];
      whole = num >> shift;
    }
    if (whole >= lowest && whole < highest) {
      Wide half = Wide{1} << (shift - 1);
      Wide low = num & ((half << 1) - 1);
      auto r = static_cast<std::uint64_t>(whole);
      if (low > half || (low == half && (r & 1) != 0)) ++r;
      int e = x + moved;
      if (r == highest) {
        r = lowest;
        ++e;
      }
      *digits = r;
      *exponent = e;
      return true;
    }
  }
  Wide low = kPowers.p[d - 1], high = kPowers.p[d];
  for (int attempt = 0; attempt < 3; ++attempt) {
    Wide whole;
    int rest;
    if (!scale(m, q, d - x, &whole, &rest)) return false;
    if (whole >= high) {
      ++x;
      continue;
    }
    if (whole < low) {
      --x;
      continue;
    }
    Wide r = round_half_even(whole, rest);
    if (r == high) {
      r = low;
      ++x;
    }
    *digits = static_cast<std::uint64_t>(r);
    *exponent = x;
    return true;
  }
  return false;
}

#else

bool scaled_integer(double, int, std::uint64_t*) { return false; }
bool scaled_significand(double, int, std::uint64_t*, int*) { return false; }

#endif

}  // namespace depthseries::detail
