// The depth of zero annual amplitude of a year and the mean annual ground
// temperature (MAGT) there.
#pragma once

#include <optional>

namespace depthseries {

// The default threshold on the annual range, in kelvin.
constexpr double kZeroAmplitudeThresholdK = 0.1;

struct ZeroAmplitude {
  std::optional<double> depth_m;  // none when the range never falls to the threshold
  std::optional<double> magt_k;   // the year's mean interpolated to that depth
};

// range: each node's maximum - minimum over the year; mean: each node's
// mean (nodes 0..n-1, top first). The top node's depth when its range is at
// or below the threshold; else the first crossing going down, interpolated.
// NaN values where a temperature they depend on is not a number.
ZeroAmplitude zero_amplitude(const double* depth, const double* range, const double* mean, int n,
                             double threshold_k);

}  // namespace depthseries
