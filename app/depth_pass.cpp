#include "app/depth_pass.h"

#include "profile/depth_search.h"
#include "profile/profile_reader.h"
#include "profile/series_writer.h"

namespace {
// One block for every pass of the run: nothing is allocated per block or row.
ProfileBlock block;
}  // namespace

void run_depth_pass(double target_depth, int series_unit) {
  ProfileHeader header = read_profile_header();
  write_series_header(series_unit, header.freq_id);
  DepthSample sample;
  while (read_profile_block(header.node_count, &block)) {
    if (find_depth_sample(block, header.node_count, target_depth, &sample))
      write_depth_sample(series_unit, sample);
  }
}
