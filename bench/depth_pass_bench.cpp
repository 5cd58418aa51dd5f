// A whole depth pass in the process: the header, every block of a cached
// 20 MB profile file read and converted, the search, and the records written
// to a real file. Bytes per second count the profile file's bytes.
#include <benchmark/benchmark.h>

#include "app/depth_pass.h"
#include "bench_files.h"
#include "profile/profile_reader.h"
#include "profile/series_writer.h"
#include "recordio/channel/channel.h"

using namespace depthseries;

namespace {

void BM_DepthPass(benchmark::State& state) {
  const std::string& path = model_profile_file();
  static BenchFile out("depthseries-bench-pass");
  open_channel(kProfileUnit, path.data(), path.size(), "old");
  for (auto _ : state) {
    open_channel(kSeriesUnit, out.path.data(), out.path.size(), "unknown");
    DepthTarget target{0.5, kSeriesUnit, false};
    run_depth_pass(&target, 1);
    close_channel(kSeriesUnit);
    rewind_channel(kProfileUnit);
  }
  close_channel(kProfileUnit);
  state.SetBytesProcessed(state.iterations() * file_size(path));
}
BENCHMARK(BM_DepthPass)->Unit(benchmark::kMillisecond);

}  // namespace
