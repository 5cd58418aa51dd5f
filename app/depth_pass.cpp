#include "app/depth_pass.h"

#include "app/series_files.h"
#include "profile/profile_reader.h"
#include "profile/step_time.h"

namespace depthseries {

namespace {
// One block and one set of samples for every pass of the run: nothing is
// allocated per block or row.
ProfileBlock block;
DepthSample samples[kTargetDepthsMax];

void check(const OutputProblem& problem) {
  if (problem) raise_output_problem(problem);
}
}  // namespace

void run_depth_pass(ProfileReader* reader, const double* depths, int count, Output* const* outputs,
                    int output_count, PassResult* result) {
  // A null value keeps what its field held: from a cleared block, it reads 0
  // in the first block of every pass, so one depth always gives one file.
  block = ProfileBlock{};
  result->have_range = false;
  result->out_of_order = false;
  const bool checks_order = reader->checks_blocks;
  for (int k = 0; k < count; ++k) result->bracketed[k] = false;
  bool settle = false;
  for (int i = 0; i < output_count; ++i) settle = settle || outputs[i]->reads_every_node();
  ProfileHeader header = read_profile_header(reader);
  for (int i = 0; i < output_count; ++i) check(outputs[i]->begin(header));
  bool found[kTargetDepthsMax];
  // Each target's pair (the row of its lower node, 0: none), searched again
  // only when the node depths are not those of the block before. This loop
  // reads every block of the pass, so the reader's block before is the
  // block these pairs were found in; a pass's first block always searches.
  int bracket[kTargetDepthsMax] = {};
  while (read_profile_block(reader, header.node_count, &block)) {
    const int n = header.node_count;
    const StepStamp stamp = step_stamp(block.rows[1]);
    if (checks_order) {
      const PassStep here{stamp, reader->block_first_line};
      if (result->have_range && stamp.minutes <= result->before.time.minutes) {
        result->out_of_order = true;
        result->after = here;
        return;
      }
      result->before = here;
    }
    if (!result->have_range) {
      result->have_range = true;
      result->top_depth = block.rows[1].depth;
      result->bottom_depth = block.rows[n].depth;
    }
    // An output that looks at every node needs no row waiting; the depth
    // search alone settles the rows it brackets.
    if (settle) settle_profile_block(&block);
    if (!reader->depths_as_before)
      for (int k = 0; k < count; ++k) bracket[k] = find_depth_bracket(block, n, depths[k]);
    for (int k = 0; k < count; ++k) {
      found[k] = bracket[k] != 0;
      if (found[k]) take_depth_sample(block, bracket[k], depths[k], &samples[k]);
      result->bracketed[k] = result->bracketed[k] || found[k];
    }
    const Step step{block, n, block.rows[1], stamp, count, depths, samples, found};
    for (int i = 0; i < output_count; ++i) check(outputs[i]->step(step));
  }
}

void end_outputs(Output* const* outputs, int output_count) {
  for (int i = 0; i < output_count; ++i) check(outputs[i]->end());
}

void run_depth_pass(ProfileReader* reader, DepthTarget* targets, int count) {
  double depths[kTargetDepthsMax] = {};
  SeriesFile files[kTargetDepthsMax] = {};
  for (int k = 0; k < count; ++k) {
    depths[k] = targets[k].depth;
    files[k] = {targets[k].series_unit, nullptr};
  }
  SeriesFiles series(files, count);
  Output* outputs[] = {&series};
  static PassResult result;
  run_depth_pass(reader, depths, count, outputs, 1, &result);
  end_outputs(outputs, 1);
  for (int k = 0; k < count; ++k) targets[k].bracketed = result.bracketed[k];
}

}  // namespace depthseries
