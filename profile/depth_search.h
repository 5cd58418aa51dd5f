// Finding the pair of nodes that brackets a target depth, and the values
// interpolated to it.
#pragma once

#include "profile/profile_types.h"

namespace depthseries {

// Searches rows 1..node_count for the first j with depth(j) >= target and
// depth(j-1) <= target. Returns false if there is none. The two rows found
// are settled (profile_reader.h) before their values are taken.
bool find_depth_sample(ProfileBlock& block, int node_count, double target_depth,
                       DepthSample* sample);

// The most target depths one pass searches.
constexpr int kTargetDepthsMax = 1000;

}  // namespace depthseries
