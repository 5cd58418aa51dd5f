// The prepared sample record against the general layout walk: the same bytes
// for every kind of value each field may meet, on a plain and a gathered
// channel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "profile/series_writer.h"
#include "recordio/channel/channel.h"
#include "tests/support/profile_reference.h"
#include "tests/support/scratch_files.h"

using namespace depthseries;

namespace {

constexpr int kWalkUnit = 31, kRecordUnit = 32;

// Values at the edges of F9.3 and E12.4: ties and near-ties of the last
// digit, carries into a new leading digit, widths just fitting and just not,
// signed zeros, subnormals and the special words.
std::vector<double> edge_reals() {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> v = {
      0.0,       -0.0,       0.0005,    -0.0005,      0.0015,       0.0025, 9999.9995,
      99999.999, 99999.9995, -9999.999, -9999.9995,   1e5,          -1e4,   273.15,
      -40.0,     9.99995,    9.99985,   1.00005e-7,   1e-300,       5e-324, -5e-324,
      1.7e308,   -1.7e308,   1e99,      1e100,        9.99995e99,   1e-99,  9.99995e-100,
      1e-100,    inf,        -inf,      std::nan(""), -std::nan("")};
  for (double x : {0.0005, 0.0015, 1.00005, 9.99995, 123.4565})
    v.insert(v.end(), {std::nextafter(x, 0.0), std::nextafter(x, 1e300)});
  return v;
}

std::vector<std::int32_t> edge_integers() {
  return {0,
          1,
          -1,
          9999,
          99999,
          100000,
          -9999,
          -10000,
          2026,
          365,
          std::numeric_limits<std::int32_t>::max(),
          std::numeric_limits<std::int32_t>::min()};
}

DepthSample sample_from(std::mt19937_64& rng, const std::vector<double>& reals,
                        const std::vector<std::int32_t>& integers, double depth) {
  auto real = [&] {
    switch (rng() % 3) {
      case 0:
        return reals[rng() % reals.size()];
      case 1:
        return std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 80) - 70);
      default:
        return (static_cast<double>(rng() % 2000000) - 1000000.0) / 1000.0 + 0.0005;
    }
  };
  auto integer = [&] {
    return rng() % 2 ? integers[rng() % integers.size()] : static_cast<std::int32_t>(rng());
  };
  DepthSample s{};
  s.year = integer();
  s.day_of_year = integer();
  s.hour = integer();
  s.minute = integer();
  s.uscs[0] = static_cast<char>('A' + rng() % 26);
  s.uscs[1] = rng() % 4 ? static_cast<char>('A' + rng() % 26) : ' ';
  s.depth = depth;
  s.grtemp = real();
  s.water = real();
  s.ice = real();
  s.water_ice = real();
  s.vapour = real();
  s.ft_flag = "FTM "[rng() % 4];
  return s;
}

// Most fields of a depth keep their value from one step to the next, as deep
// nodes and water contents do; a zero may come back with the other sign.
void keep_some_fields(std::mt19937_64& rng, const DepthSample& before, DepthSample* s) {
  auto keep = [&](auto* field, const auto& was) {
    if (rng() % 4 != 0) *field = was;
  };
  keep(&s->year, before.year);
  keep(&s->day_of_year, before.day_of_year);
  keep(&s->hour, before.hour);
  keep(&s->minute, before.minute);
  for (auto [field, was] : {std::pair{&s->grtemp, before.grtemp},
                            {&s->water, before.water},
                            {&s->ice, before.ice},
                            {&s->water_ice, before.water_ice},
                            {&s->vapour, before.vapour}}) {
    keep(field, was);
    if (*field == 0 && rng() % 2 == 0) *field = -*field;
  }
}

void same_bytes_as_the_walk(bool gathered) {
  ScratchDir dir;
  const std::string walk_path = dir.file("walk.txt"), record_path = dir.file("record.txt");
  open_channel(kWalkUnit, walk_path.data(), walk_path.size(), "unknown");
  open_channel(kRecordUnit, record_path.data(), record_path.size(), "unknown");
  if (gathered) gather_records(kRecordUnit);

  std::mt19937_64 rng(gathered ? 26 : 62);
  const std::vector<double> reals = edge_reals();
  const std::vector<std::int32_t> integers = edge_integers();
  SeriesRecord record;
  // The depth changes now and then, as a target's would not: the record is
  // made again for it.
  DepthSample before{};
  for (int i = 0; i < 20000; ++i) {
    double depth = i % 500 < 250 ? 0.25 : reals[static_cast<std::size_t>(i / 500) % reals.size()];
    DepthSample s = sample_from(rng, reals, integers, depth);
    if (i > 0) keep_some_fields(rng, before, &s);
    before = s;
    write_depth_sample(kWalkUnit, s);
    write_series_record(kRecordUnit, &record, s);
  }
  close_channel(kWalkUnit);
  close_channel(kRecordUnit);
  std::string walk = get_bytes(walk_path), made = get_bytes(record_path);
  ASSERT_EQ(walk.size(), 20000u * 98u);
  ASSERT_EQ(made.size(), walk.size());
  for (std::size_t at = 0; at < walk.size(); at += 98)
    ASSERT_EQ(made.substr(at, 98), walk.substr(at, 98)) << "record " << at / 98;
}

TEST(SeriesRecord, SameBytesAsTheLayoutWalk) { same_bytes_as_the_walk(false); }

TEST(SeriesRecord, SameBytesAsTheLayoutWalkOnAGatheredChannel) { same_bytes_as_the_walk(true); }

// A record keeps where its unit's channel was found; a unit closed and
// connected again, its old place taken by another unit, is found anew.
TEST(SeriesRecord, FindsItsUnitAgainAfterItMoved) {
  ScratchDir dir;
  const std::string first = dir.file("first.txt"), other = dir.file("other.txt"),
                    again = dir.file("again.txt");
  constexpr int kOtherUnit = 33;
  DepthSample s{2026, 1, 0, 0, {'S', 'M'}, 0.5, 273.15, 0.25, 0.0, 0.25, 1e-7, 'F'};
  SeriesRecord record;
  open_channel(kRecordUnit, first.data(), first.size(), "unknown");
  write_series_record(kRecordUnit, &record, s);
  close_channel(kRecordUnit);
  open_channel(kOtherUnit, other.data(), other.size(), "unknown");
  open_channel(kRecordUnit, again.data(), again.size(), "unknown");
  s.year = 2027;
  write_series_record(kRecordUnit, &record, s);
  close_channel(kRecordUnit);
  close_channel(kOtherUnit);
  EXPECT_EQ(get_bytes(other), "");
  ASSERT_EQ(get_bytes(again).size(), 98u);
  EXPECT_EQ(get_bytes(again).substr(0, 5), " 2027");
  EXPECT_EQ(get_bytes(first).substr(0, 5), " 2026");
}

}  // namespace
