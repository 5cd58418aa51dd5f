// The depth pass: the whole profile file on the profile unit, read once, to
// one depth series file per target depth. The dialogue runs it for one depth,
// the scripted form for many, with other outputs fed block by block.
#pragma once

#include "profile/profile_reader.h"
#include "profile/profile_types.h"
namespace depthseries {

struct DepthTarget {
  double depth;
  int series_unit;  // freshly connected; 0 when the depth has no depth series file
  bool bracketed;   // set by the pass: some time step bracketed the depth
};

// Called after the header and after every block (the scripted form feeds its
// other outputs and shows its progress there).
struct BlockWatcher {
  void (*after_header)(void* context, const ProfileHeader& header);
  void (*after_block)(void* context, ProfileBlock& block, int node_count);
  void* context;
};

// The reader's unit at the first line of the profile file; reader->end says
// how the pass ended.
void run_depth_pass(ProfileReader* reader, DepthTarget* targets, int count,
                    BlockWatcher watcher = {});

}  // namespace depthseries
