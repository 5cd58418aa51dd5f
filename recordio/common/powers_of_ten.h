// The powers of ten that doubles hold exactly, the one table every exact
// conversion and field width check uses.
#pragma once

#include <array>
#include <cstdint>

namespace depthseries {

inline constexpr int kExactPowerMax = 22;

inline constexpr double kExactPowersOfTen[kExactPowerMax + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Integers up to this are exact doubles.
inline constexpr std::uint64_t kExactIntegerLimit = std::uint64_t{1} << 53;

namespace detail {

// For a scale s of -22 to 22, at s + 22: the power a mantissa is multiplied
// by, and the power it is then divided by. One of the two is 1, so the value
// is rounded once.
constexpr std::array<double, 2 * kExactPowerMax + 1> scale_table(bool multiplier) {
  std::array<double, 2 * kExactPowerMax + 1> table{};
  for (int s = -kExactPowerMax; s <= kExactPowerMax; ++s) {
    bool up = s >= 0;
    table[static_cast<std::size_t>(s + kExactPowerMax)] =
        up == multiplier ? kExactPowersOfTen[up ? s : -s] : 1.0;
  }
  return table;
}

}  // namespace detail

inline constexpr std::array<double, 2 * kExactPowerMax + 1> kScaleMultiplier =
    detail::scale_table(true);
inline constexpr std::array<double, 2 * kExactPowerMax + 1> kScaleDivisor =
    detail::scale_table(false);

}  // namespace depthseries
