// The prepared sample record of a depth series against the general layout
// walk: the same record for any sample, its reals drawn as raw bits (every
// special and subnormal) or as short decimals (the ties and near-ties of the
// fields' last digits), and the depth now kept, now changed.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/memory_file.h"
#include "profile/series_writer.h"
#include "recordio/channel/channel.h"
#include "tests/support/profile_reference.h"

using namespace depthseries;

namespace {

constexpr int kWalkUnit = 41, kRecordUnit = 42;

double take_real(FuzzBytes& in) {
  std::uint8_t mode = in.take<std::uint8_t>();
  if (mode & 1) return in.take<double>();
  // A decimal of up to nine digits with a few after the point, nudged by a
  // few units in the last place.
  double v = static_cast<double>(in.take<std::int32_t>()) / static_cast<double>(1u << (mode >> 5)) /
             (mode & 2 ? 1000.0 : 10000.0);
  for (int i = 0; i < ((mode >> 2) & 7) - 3; ++i) v = std::nextafter(v, 1e300);
  for (int i = 0; i < 3 - ((mode >> 2) & 7); ++i) v = std::nextafter(v, -1e300);
  return v;
}

MemoryFile walk_file, record_file;
SeriesRecord record;  // kept between inputs, as a depth's is between blocks

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  walk_file.make("walk");
  record_file.make("record");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes in{data, size};
  DepthSample s{};
  s.year = in.take<std::int32_t>();
  s.day_of_year = in.take<std::int32_t>();
  s.hour = in.take<std::int32_t>();
  s.minute = in.take<std::int32_t>();
  s.uscs[0] = in.take<char>();
  s.uscs[1] = in.take<char>();
  s.ft_flag = in.take<char>();
  bool same_depth = record.prepared && (in.take<std::uint8_t>() & 1);
  s.depth = same_depth ? record.depth : take_real(in);
  s.grtemp = take_real(in);
  s.water = take_real(in);
  s.ice = take_real(in);
  s.water_ice = take_real(in);
  s.vapour = take_real(in);

  open_channel(kWalkUnit, walk_file.path, std::strlen(walk_file.path), "unknown");
  open_channel(kRecordUnit, record_file.path, std::strlen(record_file.path), "unknown");
  write_depth_sample(kWalkUnit, s);
  write_series_record(kRecordUnit, &record, s);
  close_channel(kWalkUnit);
  close_channel(kRecordUnit);

  char walk[256], made[256];
  std::size_t nw = walk_file.read_back(walk, sizeof walk);
  std::size_t nm = record_file.read_back(made, sizeof made);
  FUZZ_CHECK(nw == kSeriesRecordColumns + 2 && nm == nw, "record lengths %zu and %zu", nw, nm);
  FUZZ_CHECK(std::memcmp(walk, made, nw) == 0, "records differ:\n%.98s\n%.98s", walk, made);
  return 0;
}
