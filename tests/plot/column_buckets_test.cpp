// The time axis reduced to pixel columns: steps merge pairwise into columns
// of equal step count, means and extremes kept exactly.
#include "app/plot/column_buckets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace depthseries {
namespace {

TEST(ColumnBuckets, MergePairwiseWhenFull) {
  ColumnBuckets b;
  buckets_init(&b, 2, 4, true);
  // Step k at time 10k: value 0 is k, value 1 is missing at odd steps.
  for (int k = 0; k < 11; ++k) {
    double v[2] = {static_cast<double>(k), k % 2 ? std::nan("") : -k * 1.0};
    buckets_add(&b, 10.0 * k, v);
  }
  // 4 columns of 1, then 2 of 2, filled to 4 of 2, then 2 of 4 and 1 of 3.
  ASSERT_EQ(b.count, 3);
  EXPECT_EQ(b.span, 4);
  EXPECT_EQ(b.steps[0], 4);
  EXPECT_EQ(b.steps[1], 4);
  EXPECT_EQ(b.steps[2], 3);
  EXPECT_EQ(bucket_time(b, 0), 15.0);
  EXPECT_EQ(bucket_mean(b, 0, 0), 1.5);
  EXPECT_EQ(bucket_min(b, 1, 0), 4.0);
  EXPECT_EQ(bucket_max(b, 1, 0), 7.0);
  EXPECT_EQ(bucket_mean(b, 2, 0), 9.0);
  // The missing values are left out, not taken as zero.
  EXPECT_EQ(bucket_mean(b, 0, 1), -1.0);
  EXPECT_EQ(bucket_min(b, 2, 1), -10.0);
  EXPECT_EQ(bucket_max(b, 2, 1), -8.0);
}

TEST(ColumnBuckets, ColumnsStayWithinCapacityForAnyLength) {
  ColumnBuckets b;
  buckets_init(&b, 1, 8, false);
  double v = 1.0;
  for (long long k = 1; k <= 100000; ++k) {
    buckets_add(&b, static_cast<double>(k), &v);
    ASSERT_LE(b.count, 8);
  }
  long long total = 0;
  for (int c = 0; c < b.count; ++c) total += b.steps[c];
  EXPECT_EQ(total, 100000);
  EXPECT_GT(b.count, 4);  // at least half the columns are used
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
