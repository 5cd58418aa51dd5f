#include "app/permafrost/thaw_depth.h"

#include <cmath>
#include <limits>

namespace depthseries {

ThawDepth thaw_depth(const ProfileBlock& block, int node_count) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const NodeRow* rows = block.rows;
  double top = rows[1].grtemp;
  if (std::isnan(top)) return {nan, false};
  if (top <= kMeltingPointK) return {0.0, false};
  for (int j = 2; j <= node_count; ++j) {
    double t = rows[j].grtemp;
    if (std::isnan(t)) return {nan, false};
    if (t > kMeltingPointK) continue;
    // rows[j-1] is above the melting point and rows[j] at or below it: the
    // crossing lies between them (at rows[j] itself when it is exactly 0 °C).
    double above = rows[j - 1].grtemp - kMeltingPointK;
    double drop = rows[j - 1].grtemp - t;
    double gap = rows[j].depth - rows[j - 1].depth;
    double share = above / drop;
    double step = share * gap;
    return {rows[j - 1].depth + step, false};
  }
  return {rows[node_count].depth, true};
}

}  // namespace depthseries
