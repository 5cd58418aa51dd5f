// The thaw depth of one time step: how deep the ground has thawed from the
// surface down.
#pragma once

#include "profile/melting_point.h"
#include "profile/profile_types.h"

namespace depthseries {

struct ThawDepth {
  double depth_m;       // NaN when a temperature it depends on is not a number
  bool reached_bottom;  // every node above the melting point
};

// Rows 1..node_count of a block, top node first. 0 when the top node is at or
// below the melting point; else the depth, linearly interpolated between the
// two nodes, where the temperature first falls to the melting point going
// down; when no node does, the deepest node's depth with reached_bottom set.
ThawDepth thaw_depth(const ProfileBlock& block, int node_count);

}  // namespace depthseries
