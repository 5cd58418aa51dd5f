// Laying out depth series data records: the walk of the data record layout
// over twelve values into a record that is dropped; the C library's
// formatting of the same fields as a yardstick; and the whole write of one
// record through unit 6 to a real file (one write call per record).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "bench_files.h"
#include "profile/series_writer.h"
#include "recordio/channel/channel.h"
#include "recordio/output/layout_walk.h"
#include "tests/support/profile_reference.h"

using namespace depthseries;

namespace {

constexpr RecordLayout DATA_RECORD = make_layout("(4(I5), 3X, A2, 1X, 2(F9.3), 4(E12.4), 3X, A1)");

struct Area {
  char text[128];
  std::size_t length;
};

int put(void* c, std::size_t column, const char* bytes, std::size_t n) {
  auto* a = static_cast<Area*>(c);
  std::memcpy(a->text + column - 1, bytes, n);
  if (column - 1 + n > a->length) a->length = column - 1 + n;
  return 0;
}
void hold(void*) {}
int end_record(void* c) {
  auto* a = static_cast<Area*>(c);
  benchmark::DoNotOptimize(a->text);
  std::memset(a->text, ' ', a->length);
  a->length = 0;
  return 0;
}

struct Reals {
  double x[1024][6];
  Reals() {
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (auto& row : x) {
      row[0] = unit(rng) * 20;
      row[1] = 250 + unit(rng) * 50;
      for (int k = 2; k < 6; ++k) row[k] = unit(rng) * 0.5;
    }
  }
};
const Reals reals;

DepthSample sample_of(long r) {
  const double* x = reals.x[r & 1023];
  return DepthSample{2008,       static_cast<std::int32_t>(r % 366),
                     6,          30,
                     {'S', 'M'}, x[0],
                     x[1],       x[2],
                     x[3],       x[4],
                     x[5],       'F'};
}

void BM_WalkDataRecord(benchmark::State& state) {
  Area area{};
  std::memset(area.text, ' ', sizeof area.text);
  RecordSink sink{&area, put, hold, end_record};
  long r = 0;
  for (auto _ : state) {
    const double* x = reals.x[r & 1023];
    OutValue v[12] = {out_integer(2008), out_integer(static_cast<int>(r % 366)),
                      out_integer(6),    out_integer(30),
                      out_text("SM", 2), out_real(x[0]),
                      out_real(x[1]),    out_real(x[2]),
                      out_real(x[3]),    out_real(x[4]),
                      out_real(x[5]),    out_text("F", 1)};
    walk_layout(DATA_RECORD, v, 12, sink);
    ++r;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WalkDataRecord);

void BM_SnprintfDataRecord(benchmark::State& state) {
  char line[160];
  long r = 0;
  for (auto _ : state) {
    const double* x = reals.x[r & 1023];
    std::snprintf(line, sizeof line, "%5d%5d%5d%5d   %2s %9.3f%9.3f%12.4E%12.4E%12.4E%12.4E   %1s",
                  2008, static_cast<int>(r % 366), 6, 30, "SM", x[0], x[1], x[2], x[3], x[4], x[5],
                  "F");
    benchmark::DoNotOptimize(line);
    ++r;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnprintfDataRecord);

// write_depth_sample on unit 6, connected to a real file that is rewound
// every 8192 records so that it stays small.
void BM_WriteDepthSample(benchmark::State& state) {
  static BenchFile out("depthseries-bench-series");
  open_channel(kSeriesUnit, out.path.data(), out.path.size(), "unknown");
  long r = 0;
  for (auto _ : state) {
    write_depth_sample(kSeriesUnit, sample_of(r));
    if ((++r & 8191) == 0) rewind_channel(kSeriesUnit);
  }
  close_channel(kSeriesUnit);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * 98);
}
BENCHMARK(BM_WriteDepthSample);

// The same records through the depth's prepared record, at one depth and
// on a gathered channel, as the depth pass has them.
void BM_WriteSeriesRecord(benchmark::State& state) {
  static BenchFile out("depthseries-bench-record");
  open_channel(kSeriesUnit, out.path.data(), out.path.size(), "unknown");
  gather_records(kSeriesUnit);
  SeriesRecord record;
  long r = 0;
  for (auto _ : state) {
    DepthSample s = sample_of(r);
    s.depth = 0.5;
    write_series_record(kSeriesUnit, &record, s);
    if ((++r & 8191) == 0) rewind_channel(kSeriesUnit);
  }
  close_channel(kSeriesUnit);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * 98);
}
BENCHMARK(BM_WriteSeriesRecord);

}  // namespace
