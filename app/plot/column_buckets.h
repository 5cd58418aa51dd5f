// The time axis reduced to about a picture's pixel columns while the profile
// is read: steps go into columns of equal step count; when every column is
// full, neighbours merge pairwise and each column takes twice as many steps.
// Memory is fixed by the column and value counts, whatever the file's length.
#pragma once

#include <cstdint>
#include <vector>

namespace depthseries {

struct ColumnBuckets {
  int values;            // values per step (nodes, or depths)
  int capacity;          // columns at most (even)
  int count;             // columns in use, the last one possibly still filling
  std::int64_t span;     // steps per full column
  std::int64_t filling;  // steps in the last column
  bool extremes;         // keep minimum and maximum too
  // Per column: the step count and the sum of the steps' times (seconds).
  std::vector<std::int64_t> steps;
  std::vector<double> time_sum;
  // Per column and value (column-major: column * values + value). A value
  // that is NaN (missing at that step) is left out of its column.
  std::vector<double> sum, min, max;
  std::vector<std::int64_t> taken;
};

void buckets_init(ColumnBuckets* b, int values, int capacity, bool extremes);

// One step at time `seconds`, with `values` values.
void buckets_add(ColumnBuckets* b, double seconds, const double* v);

// Mean time of column c, and the mean, minimum and maximum of value i in it
// (NaN where the column took none).
double bucket_time(const ColumnBuckets& b, int c);
double bucket_mean(const ColumnBuckets& b, int c, int i);
double bucket_min(const ColumnBuckets& b, int c, int i);
double bucket_max(const ColumnBuckets& b, int c, int i);

}  // namespace depthseries
