// Finding the pair of nodes that brackets a target depth, and the values
// interpolated to it.
#pragma once

#include "profile/profile_types.h"

namespace depthseries {

// The search for the first j with depth(j) >= target and depth(j-1) <=
// target, in two halves, for a pass that keeps the pair of a target while
// the node depths stay as they were (ProfileReader::depths_as_before): the
// row j of the lower node of the first pair that brackets the target (0:
// none does), and the sample from rows j-1 and j. Only the rows the sample
// takes are settled (profile_reader.h): the lower alone where the target is
// its depth.
int find_depth_bracket(const ProfileBlock& block, int node_count, double target_depth);
void take_depth_sample(ProfileBlock& block, int j, double target_depth, DepthSample* sample);

// The most target depths one pass searches.
constexpr int kTargetDepthsMax = 1000;

}  // namespace depthseries
