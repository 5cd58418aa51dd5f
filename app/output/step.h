// One time step of the pass, computed once and handed read-only to every
// output: the block, its time, its calendar year and the sample at every
// requested depth.
#pragma once

#include <cstdint>

#include "profile/profile_types.h"
#include "profile/year_span.h"

namespace depthseries {

struct Step {
  const ProfileBlock& block;  // rows 1..node_count; settled when an output reads every node
  int node_count;
  const NodeRow& top;  // block.rows[1], whose time is the step's
  StepStamp time;      // of `top`: hour 24 of 31 December is in the next year
  int depth_count;     // the requested depths, in the order given
  const double* depths;
  const DepthSample* samples;  // samples[k] holds depth k's values where found[k]
  const bool* found;
};

}  // namespace depthseries
