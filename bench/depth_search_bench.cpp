// The bracketing search and interpolation over a 100-node block of the
// stand-in model, for targets near the top, in the middle, at a node, near
// the bottom, and below every node (no sample).
#include <benchmark/benchmark.h>

#include "bench_files.h"
#include "profile/depth_search.h"
#include "profile/profile_reader.h"
#include "tests/support/profile_reference.h"

using namespace depthseries;

namespace {

constexpr double TARGETS[] = {0.005, 0.5, 2.029, 10.0, 29.9, 40.0};

ProfileBlock block;

void BM_FindDepthSample(benchmark::State& state) {
  std::vector<std::string> lines = model_row_lines(1);
  RowAccelerator learnt = unlearnt_row_accelerator();
  for (int i = 0; i < 100; ++i)
    convert_node_row(lines[static_cast<std::size_t>(i)].data(), &block.rows[i + 1], &learnt);
  double target = TARGETS[state.range(0)];
  DepthSample sample{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(target);
    bool found = find_depth_sample(block, 100, target, &sample);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(sample);
  }
  state.SetLabel(std::to_string(target) + " m");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindDepthSample)->ArgName("target")->DenseRange(0, 5);

}  // namespace
