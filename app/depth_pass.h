// The depth pass: the whole profile file on the profile unit, read once, to
// one depth series file per target depth. The dialogue runs it for one depth,
// the scripted form for many.
#pragma once

namespace depthseries {

struct DepthTarget {
  double depth;
  int series_unit;  // freshly connected
};

// Called after every block (the scripted form shows its progress there).
struct BlockWatcher {
  void (*after_block)(void* context);
  void* context;
};

// The profile unit at the first line of the profile file.
void run_depth_pass(const DepthTarget* targets, int count, BlockWatcher watcher = {});

}  // namespace depthseries
