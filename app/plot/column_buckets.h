// The time axis reduced to at most a picture's pixel columns while the
// profile is read: a column holds the steps of one slot of a fixed width (1,
// 3, 6 or 12 hours, then 1, 2, 4, 8, 16 ... days, all counted from 1970),
// the mean of each value over them kept. The width starts at the hour; when
// the columns run out, it grows to the next and the columns of one new slot
// merge. Each width holds whole slots of the one before, so the columns a
// pass ends with are those of the finest width whose slots holding steps
// fit, exactly as if that width had been chosen knowing the steps
// beforehand: no read of the file's end is needed to choose it once. Memory is fixed by the
// column and value counts, whatever the file's length.
#pragma once

#include <cstdint>
#include <vector>

namespace depthseries {

// Step intervals counted to find the most common one; a profile holds one
// or a few.
constexpr int kIntervalKinds = 8;

struct ColumnBuckets {
  int values;     // values per step (nodes, or depths)
  int capacity;   // columns at most (even)
  int count;      // columns in use, the last one possibly still filling
  int level;      // the width of a column: column_width_seconds(level)
  bool extremes;  // keep minimum and maximum too
  // Per column: the step count, the sum of the steps' times (seconds), the
  // first and last step's times, and which slot it is (its number since
  // 1970 in widths of the level).
  std::vector<std::int64_t> steps;
  std::vector<double> time_sum, first, last;
  std::vector<std::int64_t> key;
  // Per column and value (column-major: column * values + value). A value
  // that is NaN (missing at that step) is left out of its column.
  std::vector<double> sum, min, max;
  std::vector<std::int64_t> taken;
  // The intervals between steps (seconds) and how often each came; the
  // last step's time.
  double interval[kIntervalKinds];
  std::int64_t interval_count[kIntervalKinds];
  double last_time;
};

// The width in seconds of the columns of a level (0: one hour).
double column_width_seconds(int level);

void buckets_init(ColumnBuckets* b, int values, int capacity, bool extremes);

// One step at time `seconds`, with `values` values.
void buckets_add(ColumnBuckets* b, double seconds, const double* v);

// Mean time of column c, and the mean, minimum and maximum of value i in it
// (NaN where the column took none).
double bucket_time(const ColumnBuckets& b, int c);
double bucket_mean(const ColumnBuckets& b, int c, int i);
double bucket_min(const ColumnBuckets& b, int c, int i);
double bucket_max(const ColumnBuckets& b, int c, int i);

// The most common interval between steps (0 with fewer than two steps).
double buckets_common_interval(const ColumnBuckets& b);

// Whether a gap in time lies between column c and the next: a step
// interval longer than 1.5 times the most common one, with at least one
// empty slot between the two columns (a shorter gap is less than a column
// wide and cannot show).
bool bucket_gap_after(const ColumnBuckets& b, int c);

}  // namespace depthseries
