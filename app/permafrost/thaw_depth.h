// The thaw depth of one time step: the thaw front, the deepest 0 °C
// crossing above the ground that has stayed frozen.
#pragma once

#include "app/permafrost/node_years.h"
#include "profile/melting_point.h"
#include "profile/profile_types.h"

namespace depthseries {

struct ThawDepth {
  double depth_m;       // NaN when a temperature it depends on is not a number
  bool reached_bottom;  // thawed to the deepest node, no node stayed frozen
};

// Nodes 0..n-1 of the step, top first, after node_years_add has taken the
// step. Node k is the first that has stayed frozen: its maximum since the
// start of the year before (or since the profile's first step, when later)
// is at or below the melting point (k = n when none has). The thaw depth is
// the deepest crossing with kelvin[i] > Tm >= kelvin[i+1], i + 1 <= k,
// interpolated; with none, 0, or the deepest node's depth and
// reached_bottom when k = n and the deepest node is thawed. A refrozen
// surface over a thawed layer thus gives the layer's base; ground thawed
// below the stayed-frozen node never counts.
ThawDepth thaw_depth(const NodeYears& years, const double* depth, const double* kelvin, int n);

// The first node that has stayed frozen as above (n when none has).
int first_stayed_frozen(const NodeYears& years, int n);

// The thaw front from the surface down: the first crossing from thawed to
// not thawed; 0 when the top node is not thawed, the deepest node's depth
// when every node is.
double surface_thaw(const double* depth, const double* kelvin, int n);

}  // namespace depthseries
