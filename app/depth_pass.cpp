#include "app/depth_pass.h"

#include "profile/depth_search.h"
#include "profile/profile_reader.h"
#include "profile/series_writer.h"

namespace depthseries {

namespace {
// One block for every pass of the run: nothing is allocated per block or row.
ProfileBlock block;
}  // namespace

void run_depth_pass(const DepthTarget* targets, int count, BlockWatcher watcher) {
  ProfileHeader header = read_profile_header();
  for (int k = 0; k < count; ++k) write_series_header(targets[k].series_unit, header.freq_id);
  DepthSample sample;
  while (read_profile_block(header.node_count, &block)) {
    for (int k = 0; k < count; ++k)
      if (find_depth_sample(block, header.node_count, targets[k].depth, &sample))
        write_depth_sample(targets[k].series_unit, sample);
    if (watcher.after_block != nullptr) watcher.after_block(watcher.context);
  }
}

}  // namespace depthseries
