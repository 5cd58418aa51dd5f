#include "app/permafrost/thaw_depth.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "app/permafrost/level_crossing.h"

namespace depthseries {

namespace {

// The node's maximum over this year's steps and the year before, the steps
// whose temperature is not a number left out; false when it may have thawed.
bool stayed_frozen(const NodeYears& years, int i) {
  std::size_t k = static_cast<std::size_t>(i);
  const RunningStats& s = years.year[k];
  // A node with no number this year cannot be said to have stayed frozen.
  if (s.steps == 0 || s.max_k > kMeltingPointK) return false;
  if (!years.previous_present) return true;
  double before = years.previous_max[k];
  return !std::isnan(before) && before <= kMeltingPointK;
}

}  // namespace

int first_stayed_frozen(const NodeYears& years, int n) {
  int k = 0;
  while (k < n && !stayed_frozen(years, k)) ++k;
  return k;
}

double surface_thaw(const double* depth, const double* kelvin, int n) {
  Crossing c = first_fall(depth, kelvin, n, kMeltingPointK);
  switch (c.kind) {
    case Fall::kAtTop:
      return 0.0;
    case Fall::kBetween:
    case Fall::kNever:
      return c.depth_m;
    case Fall::kUnknown:
      break;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

ThawDepth thaw_depth(const NodeYears& years, const double* depth, const double* kelvin, int n) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  if (n > years.nodes) n = years.nodes;
  if (n <= 0) return {nan, false};
  int k = first_stayed_frozen(years, n);
  // Nodes 0..k (k itself when a node stayed frozen) decide the front.
  int last = k < n ? k : n - 1;
  for (int i = 0; i <= last; ++i)
    if (std::isnan(kelvin[i])) return {nan, false};
  for (int i = last - 1; i >= 0; --i)
    if (kelvin[i] > kMeltingPointK && kelvin[i + 1] <= kMeltingPointK)
      return {crossing_depth(depth[i], depth[i + 1], kelvin[i], kelvin[i + 1], kMeltingPointK),
              false};
  if (k == n && kelvin[n - 1] > kMeltingPointK) return {depth[n - 1], true};
  return {0.0, false};
}

}  // namespace depthseries
