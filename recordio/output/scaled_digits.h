// The digits of a real field without a decimal conversion: a finite double
// is m * 2^q exactly, so value * 10^k is the fraction
// (m * 10^k * 2^q) / 1 or m / (10^-k * 2^-q), whose numerator and denominator
// are integers. Where both fit in 128 bits, the integer nearest to it (ties
// to the even one) is one division or one shift, and exact. Elsewhere the
// editors use the general conversion.
#pragma once

#include <cstdint>

namespace depthseries::detail {

// |value| * 10^k rounded to the nearest integer, ties to even, when it is
// below 10^19 and the arithmetic fits; false otherwise (nothing written).
bool scaled_integer(double value, int k, std::uint64_t* rounded);

// The significant digits of an exponent field: |value| = 0.D1...Dd * 10^x
// with D1 != 0, rounded to d digits as the field shows them (a carry into a
// new digit moves x). value != 0, 1 <= d <= 18. False where the arithmetic
// does not fit.
bool scaled_significand(double value, int d, std::uint64_t* digits, int* exponent);

}  // namespace depthseries::detail
