#include "app/depth_pass.h"

#include <vector>

#include "profile/depth_search.h"
#include "profile/profile_reader.h"
#include "profile/series_writer.h"

namespace depthseries {

namespace {
// One block for every pass of the run: nothing is allocated per block or row.
ProfileBlock block;
}  // namespace

void run_depth_pass(DepthTarget* targets, int count, BlockWatcher watcher) {
  // A null value keeps what its field held: from a cleared block, it reads 0
  // in the first block of every pass, so one depth always gives one file.
  block = ProfileBlock{};
  ProfileHeader header = read_profile_header();
  for (int k = 0; k < count; ++k) {
    targets[k].bracketed = false;
    if (targets[k].series_unit != 0) write_series_header(targets[k].series_unit, header.freq_id);
  }
  if (watcher.after_header != nullptr) watcher.after_header(watcher.context, header);
  DepthSample sample;
  std::vector<SeriesRecord> records(static_cast<std::size_t>(count));
  while (read_profile_block(header.node_count, &block)) {
    for (int k = 0; k < count; ++k) {
      if (targets[k].series_unit == 0 && targets[k].bracketed) continue;
      if (!find_depth_sample(block, header.node_count, targets[k].depth, &sample)) continue;
      targets[k].bracketed = true;
      if (targets[k].series_unit != 0)
        write_series_record(targets[k].series_unit, &records[static_cast<std::size_t>(k)], sample);
    }
    if (watcher.after_block != nullptr)
      watcher.after_block(watcher.context, block, header.node_count);
  }
}

}  // namespace depthseries
