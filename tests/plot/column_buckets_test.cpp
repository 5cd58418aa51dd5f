// The time axis reduced to pixel columns: columns of whole calendar units,
// means and extremes kept exactly.
#include "app/plot/column_buckets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace depthseries {
namespace {

constexpr double kHour = 3600.0, kDay = 86400.0;
// 2008-01-01 00:00 in seconds since 1970.
constexpr double kJan2008 = 13879 * kDay;

// Hourly steps stay apart while they fit; past that a column holds a whole
// day, whatever the hour the profile starts at, with the day's mean.
TEST(ColumnBuckets, ColumnsHoldWholeCalendarUnits) {
  ColumnBuckets b;
  buckets_init(&b, 2, 8, true);
  // From 2008-01-01 06:00, hourly for three days: value 0 is the hour of
  // the day, value 1 is missing at odd steps.
  for (int k = 0; k < 72; ++k) {
    double v[2] = {static_cast<double>((k + 6) % 24), k % 2 ? std::nan("") : -1.0 * k};
    buckets_add(&b, kJan2008 + 6 * kHour + k * kHour, v);
  }
  ASSERT_EQ(b.unit, kColumnDay);
  ASSERT_EQ(b.count, 4);  // 18 hours of the first day, two whole days, 6 hours
  EXPECT_EQ(b.steps[0], 18);
  EXPECT_EQ(b.steps[1], 24);
  EXPECT_EQ(b.steps[3], 6);
  EXPECT_EQ(bucket_mean(b, 1, 0), 11.5);  // the mean of a whole day's hours
  EXPECT_EQ(bucket_min(b, 1, 0), 0.0);
  EXPECT_EQ(bucket_max(b, 1, 0), 23.0);
  EXPECT_EQ(bucket_time(b, 1), kJan2008 + kDay + 11.5 * kHour);
  // The missing values are left out, not taken as zero.
  EXPECT_EQ(bucket_mean(b, 0, 1), -8.0);  // steps 0, 2, ..., 16
  // Months are months: 31 days of January, 29 of February 2008.
  ColumnBuckets m;
  buckets_init(&m, 1, 40, false);
  double one = 1.0;
  for (int d = 0; d < 366 + 365; ++d) buckets_add(&m, kJan2008 + d * kDay, &one);
  ASSERT_EQ(m.unit, kColumnMonth);
  EXPECT_EQ(m.steps[0], 31);
  EXPECT_EQ(m.steps[1], 29);
  EXPECT_EQ(m.count, 24);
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
  EXPECT_EQ(b.unit, kColumnDecade);  // 100000 hours: eleven years and more
  ColumnBuckets empty;
  buckets_init(&empty, 1, 8, false);
  EXPECT_EQ(empty.count, 0);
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
