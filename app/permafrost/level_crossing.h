// Where a per-node value, going down from the top node, first falls to a
// level: the one reading behind the active layer, the permafrost table and
// the depth of zero annual amplitude.
#pragma once

namespace depthseries {

enum class Fall {
  kAtTop,    // the top node's value is at or below the level
  kBetween,  // between nodes `node` and `node` + 1
  kNever,    // every value is above the level
  kUnknown,  // a value above the crossing is not a number
};

struct Crossing {
  Fall kind;
  int node;        // kBetween: the node above the crossing (0 = top)
  double depth_m;  // kBetween: interpolated linearly; kAtTop: the top node's depth
};

// Nodes 0..n-1, depth increasing: the first pair with v[i] > level >=
// v[i+1], at z[i] + (v[i] - level) * (z[i+1] - z[i]) / (v[i] - v[i+1]).
Crossing first_fall(const double* z, const double* v, int n, double level);

// The depth where v crosses `level` between two nodes.
double crossing_depth(double z_above, double z_below, double v_above, double v_below, double level);

}  // namespace depthseries
