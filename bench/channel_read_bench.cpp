// Reading records: one statement (begin, read, end) per line of a cached
// profile file, as the depth pass does, and the profile reader's own line
// read by layout (A); a memchr scan of the same bytes in memory as the
// yardstick. Bytes per second count the file's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "bench_files.h"
#include "profile/profile_reader.h"
#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "recordio/input/input.h"

using namespace depthseries;

namespace {

void open_profile(const std::string& path) {
  open_channel(kProfileUnit, path.data(), path.size(), "old");
}

// begin_statement + read_record + end_statement for every line.
void BM_ChannelReadRecord(benchmark::State& state) {
  const std::string& path = model_profile_file();
  open_profile(path);
  long long bytes = 0;
  for (auto _ : state) {
    Channel* ch = begin_statement(kProfileUnit);
    const char* text;
    std::size_t length;
    int status = read_record(ch, &text, &length);
    end_statement(ch);
    if (status != kStatusOk) {
      rewind_channel(kProfileUnit);
      continue;
    }
    benchmark::DoNotOptimize(text);
    bytes += static_cast<long long>(length) + 2;
  }
  close_channel(kProfileUnit);
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ChannelReadRecord);

// The reader's call: a captured READ of one line into the 101-column buffer.
void BM_ProfileLineRead(benchmark::State& state) {
  static constexpr RecordLayout LINE = make_layout("(A)");
  const std::string& path = model_profile_file();
  open_profile(path);
  char line[kProfileLineLength];
  long long lines = 0;
  for (auto _ : state) {
    int status = read_with_layout(kProfileUnit, LINE, in_text(line, kProfileLineLength), true);
    if (status != kStatusOk) {
      rewind_channel(kProfileUnit);
      continue;
    }
    benchmark::DoNotOptimize(line);
    ++lines;
  }
  close_channel(kProfileUnit);
  state.SetBytesProcessed(lines * 103);
}
BENCHMARK(BM_ProfileLineRead);

// Yardstick: finding the line ends of the same bytes already in memory.
void BM_MemchrLines(benchmark::State& state) {
  std::ifstream in(model_profile_file(), std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const char* p = content.data();
  const char* end = p + content.size();
  long long bytes = 0;
  for (auto _ : state) {
    const char* lf =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (lf == nullptr) {
      p = content.data();
      continue;
    }
    bytes += lf + 1 - p;
    p = lf + 1;
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_MemchrLines);

}  // namespace
