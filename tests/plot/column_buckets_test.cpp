// The time axis reduced to pixel columns: columns of nested widths, means
// and extremes kept exactly, the width that a known span would choose.
#include "app/plot/column_buckets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace depthseries {
namespace {

constexpr double kHour = 3600.0, kDay = 86400.0;
// 2008-01-01 00:00 in seconds since 1970.
constexpr double kJan2008 = 13879 * kDay;

TEST(ColumnBuckets, WidthsNestAndNoneIsMoreThanTwiceTheOneBefore) {
  EXPECT_EQ(column_width_seconds(0), kHour);
  EXPECT_EQ(column_width_seconds(4), kDay);
  for (int level = 1; level < 40; ++level) {
    double ratio = column_width_seconds(level) / column_width_seconds(level - 1);
    EXPECT_EQ(ratio, std::round(ratio)) << level;  // whole slots of the one before
    // Hours reach a day through 3 hours; every later width at most doubles.
    EXPECT_LE(ratio, level == 1 ? 3.0 : 2.0) << level;
  }
}

// Hourly steps stay apart while they fit; past that a column holds whole
// slots (12 hours here), whatever the hour the profile starts at, with their
// mean.
TEST(ColumnBuckets, ColumnsHoldWholeSlots) {
  ColumnBuckets b;
  buckets_init(&b, 2, 8, true);
  // From 2008-01-01 06:00, hourly for three days: value 0 is the hour of
  // the day, value 1 is missing at odd steps.
  for (int k = 0; k < 72; ++k) {
    double v[2] = {static_cast<double>((k + 6) % 24), k % 2 ? std::nan("") : -1.0 * k};
    buckets_add(&b, kJan2008 + 6 * kHour + k * kHour, v);
  }
  ASSERT_EQ(column_width_seconds(b.level), 12 * kHour);
  ASSERT_EQ(b.count, 7);  // 6 hours of the first half day, five whole, 6 hours
  EXPECT_EQ(b.steps[0], 6);
  EXPECT_EQ(b.steps[1], 12);
  EXPECT_EQ(b.steps[6], 6);
  EXPECT_EQ(bucket_mean(b, 1, 0), 17.5);  // 12:00 to 23:00
  EXPECT_EQ(bucket_min(b, 1, 0), 12.0);
  EXPECT_EQ(bucket_max(b, 1, 0), 23.0);
  EXPECT_EQ(bucket_time(b, 1), kJan2008 + 17.5 * kHour);
  EXPECT_EQ(b.first[1], kJan2008 + 12 * kHour);
  EXPECT_EQ(b.last[1], kJan2008 + 23 * kHour);
  // The missing values are left out, not taken as zero.
  EXPECT_EQ(bucket_mean(b, 0, 1), -2.0);  // steps 0, 2, 4
}

// The slots of a level that hold at least one of the steps.
int slots_taken(double t0, double step, long long steps, int level) {
  int n = 0;
  long long last = 0;
  for (long long k = 0; k < steps; ++k) {
    long long slot = static_cast<long long>(
        std::floor((t0 + static_cast<double>(k) * step) / column_width_seconds(level)));
    if (n == 0 || slot != last) ++n;
    last = slot;
  }
  return n;
}

// Over spans of two days to thirty years, hourly or daily: the pass ends at
// the finest width whose columns fit (each about a pixel or more: no more
// columns than the capacity; the width before would not fit), with the very
// columns that width chosen before the pass gives.
TEST(ColumnBuckets, WidthFollowsTheSpanFromTwoDaysToThirtyYears) {
  constexpr int kCapacity = 1000;
  struct Case {
    double span_days, step, width;  // the width the pass ends at
  } cases[] = {{2, kHour, kHour},         {9, kHour, kHour},           {41, kHour, kHour},
               {365, kHour, 12 * kHour},  {365, kDay, kHour},          {2.4 * 365, kDay, kHour},
               {3 * 365, kDay, 2 * kDay}, {5.5 * 365, kDay, 4 * kDay}, {30 * 365, kDay, 16 * kDay}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span_days);
    long long steps = static_cast<long long>(c.span_days * kDay / c.step);
    double t0 = kJan2008 + 5 * kHour;
    ColumnBuckets streamed, chosen;
    buckets_init(&streamed, 1, kCapacity, true);
    for (long long k = 0; k < steps; ++k) {
      double v = std::sin(static_cast<double>(k) * 0.37);
      buckets_add(&streamed, t0 + static_cast<double>(k) * c.step, &v);
    }
    EXPECT_EQ(column_width_seconds(streamed.level), c.width);
    EXPECT_LE(streamed.count, kCapacity);
    if (streamed.level > 0) {
      EXPECT_GT(slots_taken(t0, c.step, steps, streamed.level - 1), kCapacity);
    }
    buckets_init(&chosen, 1, kCapacity, true);
    chosen.level = streamed.level;
    for (long long k = 0; k < steps; ++k) {
      double v = std::sin(static_cast<double>(k) * 0.37);
      buckets_add(&chosen, t0 + static_cast<double>(k) * c.step, &v);
    }
    ASSERT_EQ(streamed.count, chosen.count);
    for (int k = 0; k < streamed.count; ++k) {
      ASSERT_EQ(streamed.steps[k], chosen.steps[k]);
      ASSERT_EQ(streamed.first[k], chosen.first[k]);
      ASSERT_NEAR(bucket_mean(streamed, k, 0), bucket_mean(chosen, k, 0), 1e-9);
      ASSERT_EQ(bucket_max(streamed, k, 0), bucket_max(chosen, k, 0));
    }
  }
}

TEST(ColumnBuckets, ColumnsStayWithinCapacityForAnyLength) {
  ColumnBuckets b;
  buckets_init(&b, 1, 8, false);
  double v = 1.0;
  for (long long k = 1; k <= 100000; ++k) {
    buckets_add(&b, static_cast<double>(k) * 3600.0, &v);
    ASSERT_LE(b.count, 8);
  }
  long long total = 0;
  for (int c = 0; c < b.count; ++c) total += b.steps[c];
  EXPECT_EQ(total, 100000);
  ColumnBuckets empty;
  buckets_init(&empty, 1, 8, false);
  EXPECT_EQ(empty.count, 0);
}

// A gap: a step interval longer than 1.5 times the most common one, with an
// empty column between; a clock that restarts does not make one.
TEST(ColumnBuckets, GapsAreFoundBetweenColumns) {
  ColumnBuckets b;
  buckets_init(&b, 1, 100, false);
  double v = 1.0;
  for (int d = 0; d < 60; ++d)
    if (d < 20 || d >= 40) buckets_add(&b, kJan2008 + d * kDay, &v);
  EXPECT_EQ(buckets_common_interval(b), kDay);
  for (int c = 0; c < b.count; ++c) EXPECT_EQ(bucket_gap_after(b, c), c == 19) << c;
  // 12-hourly steps, one a column: the empty slots between two steps are
  // no gap; a missing step (24 h) and two (36 h) are, past 18 hours.
  ColumnBuckets h;
  buckets_init(&h, 1, 100, false);
  for (int k = 0; k < 40; ++k)
    if (k != 10 && k != 20 && k != 21) buckets_add(&h, kJan2008 + k * 12 * kHour, &v);
  int gaps = 0;
  for (int c = 0; c < h.count; ++c) gaps += bucket_gap_after(h, c) ? 1 : 0;
  EXPECT_EQ(gaps, 2);
  ColumnBuckets back;
  buckets_init(&back, 1, 100, false);
  for (double t : {10 * kDay, 11 * kDay, 12 * kDay, 3 * kDay, 4 * kDay}) buckets_add(&back, t, &v);
  for (int c = 0; c < back.count; ++c) EXPECT_FALSE(bucket_gap_after(back, c));
}

TEST(ColumnBuckets, ColumnWithoutValuesIsNan) {
  ColumnBuckets b;
  buckets_init(&b, 1, 4, true);
  double v = std::nan("");
  buckets_add(&b, 0.0, &v);
  EXPECT_TRUE(std::isnan(bucket_mean(b, 0, 0)));
  EXPECT_TRUE(std::isnan(bucket_min(b, 0, 0)));
}

}  // namespace
}  // namespace depthseries
