// The time axis reduced to at most a picture's pixel columns while the
// profile is read: a column holds the steps of one whole calendar unit (an
// hour, a day, a month, a year, a decade), the mean of each value over them
// kept. The unit starts at the hour; when the columns run out, it grows to
// the next and the columns of one new unit merge. Memory is fixed by the
// column and value counts, whatever the file's length.
#pragma once

#include <cstdint>
#include <vector>

namespace depthseries {

struct ColumnBuckets {
  int values;     // values per step (nodes, or depths)
  int capacity;   // columns at most (even)
  int count;      // columns in use, the last one possibly still filling
  int unit;       // the calendar unit of a column (ColumnUnit)
  bool extremes;  // keep minimum and maximum too
  // Per column: the step count, the sum of the steps' times (seconds), and
  // which calendar unit it is (its number since 1970 in units of `unit`).
  std::vector<std::int64_t> steps;
  std::vector<double> time_sum;
  std::vector<std::int64_t> key;
  // Per column and value (column-major: column * values + value). A value
  // that is NaN (missing at that step) is left out of its column.
  std::vector<double> sum, min, max;
  std::vector<std::int64_t> taken;
};

enum ColumnUnit { kColumnHour, kColumnDay, kColumnMonth, kColumnYear, kColumnDecade };

void buckets_init(ColumnBuckets* b, int values, int capacity, bool extremes);

// The number since 1970 of the calendar unit holding `seconds`.
std::int64_t calendar_unit_key(double seconds, int unit);

// One step at time `seconds`, with `values` values.
void buckets_add(ColumnBuckets* b, double seconds, const double* v);

// Mean time of column c, and the mean, minimum and maximum of value i in it
// (NaN where the column took none).
double bucket_time(const ColumnBuckets& b, int c);
double bucket_mean(const ColumnBuckets& b, int c, int i);
double bucket_min(const ColumnBuckets& b, int c, int i);
double bucket_max(const ColumnBuckets& b, int c, int i);

}  // namespace depthseries
