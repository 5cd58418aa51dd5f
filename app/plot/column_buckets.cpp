#include "app/plot/column_buckets.h"

#include <cmath>
#include <limits>

namespace depthseries {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kHour = 3600.0;
constexpr double kDay = 86400.0;
// Below a day: 1, 3, 6 and 12 hours (a day is no power of two of hours, so
// the one step of three comes first, where a column is finest).
constexpr double kHourWidths[] = {1.0, 3.0, 6.0, 12.0};
constexpr int kHourLevels = sizeof kHourWidths / sizeof kHourWidths[0];
// Past this the last column takes the rest (2^40 days).
constexpr int kLevelMax = kHourLevels + 40;

std::size_t at(const ColumnBuckets& b, int c, int i) {
  return static_cast<std::size_t>(c) * static_cast<std::size_t>(b.values) +
         static_cast<std::size_t>(i);
}

std::int64_t slot_of(double seconds, int level) {
  return static_cast<std::int64_t>(std::floor(seconds / column_width_seconds(level)));
}

void clear_column(ColumnBuckets* b, int c, std::int64_t key) {
  b->key[c] = key;
  b->steps[c] = 0;
  b->time_sum[c] = 0.0;
  for (int i = 0; i < b->values; ++i) {
    std::size_t k = at(*b, c, i);
    b->sum[k] = 0.0;
    b->taken[k] = 0;
    if (b->extremes) {
      b->min[k] = std::numeric_limits<double>::infinity();
      b->max[k] = -std::numeric_limits<double>::infinity();
    }
  }
}

// Column `to` takes column `from` in as well (`from` comes later in time).
void merge_into(ColumnBuckets* b, int to, int from) {
  b->steps[to] += b->steps[from];
  b->time_sum[to] += b->time_sum[from];
  b->last[to] = b->last[from];
  for (int i = 0; i < b->values; ++i) {
    std::size_t t = at(*b, to, i), f = at(*b, from, i);
    b->sum[t] += b->sum[f];
    b->taken[t] += b->taken[f];
    if (b->extremes) {
      b->min[t] = std::fmin(b->min[t], b->min[f]);
      b->max[t] = std::fmax(b->max[t], b->max[f]);
    }
  }
}

void copy_column(ColumnBuckets* b, int to, int from) {
  b->key[to] = b->key[from];
  b->steps[to] = b->steps[from];
  b->time_sum[to] = b->time_sum[from];
  b->first[to] = b->first[from];
  b->last[to] = b->last[from];
  for (int i = 0; i < b->values; ++i) {
    std::size_t t = at(*b, to, i), f = at(*b, from, i);
    b->sum[t] = b->sum[f];
    b->taken[t] = b->taken[f];
    if (b->extremes) {
      b->min[t] = b->min[f];
      b->max[t] = b->max[f];
    }
  }
}

// The next width: the columns of one new slot become one.
void coarsen(ColumnBuckets* b) {
  ++b->level;
  int n = 0;
  for (int c = 0; c < b->count; ++c) {
    // The first step lies inside the column's slot, so inside the new one.
    std::int64_t k = slot_of(b->first[c], b->level);
    if (n > 0 && b->key[n - 1] == k) {
      merge_into(b, n - 1, c);
      continue;
    }
    if (n != c) copy_column(b, n, c);
    b->key[n++] = k;
  }
  b->count = n;
}

void count_interval(ColumnBuckets* b, double seconds) {
  if (std::isnan(b->last_time)) return;
  double d = seconds - b->last_time;
  if (!(d > 0.0)) return;
  int rarest = 0;
  for (int k = 0; k < kIntervalKinds; ++k) {
    if (b->interval_count[k] > 0 && b->interval[k] == d) {
      ++b->interval_count[k];
      return;
    }
    if (b->interval_count[k] < b->interval_count[rarest]) rarest = k;
  }
  // A new interval takes an unused place, or the rarest one's when the
  // profile is that irregular (its count goes on from there, so a common
  // interval coming late still wins).
  b->interval[rarest] = d;
  ++b->interval_count[rarest];
}

}  // namespace

double column_width_seconds(int level) {
  if (level < kHourLevels) return kHourWidths[level < 0 ? 0 : level] * kHour;
  return std::ldexp(kDay, level - kHourLevels);
}

void buckets_init(ColumnBuckets* b, int values, int capacity, bool extremes) {
  b->values = values;
  b->capacity = capacity < 2 ? 2 : capacity;
  b->count = 0;
  b->level = 0;
  b->extremes = extremes;
  std::size_t columns = static_cast<std::size_t>(b->capacity);
  std::size_t cells = columns * static_cast<std::size_t>(values);
  b->steps.assign(columns, 0);
  b->time_sum.assign(columns, 0.0);
  b->first.assign(columns, 0.0);
  b->last.assign(columns, 0.0);
  b->key.assign(columns, 0);
  b->sum.assign(cells, 0.0);
  b->taken.assign(cells, 0);
  b->min.assign(extremes ? cells : 0, 0.0);
  b->max.assign(extremes ? cells : 0, 0.0);
  for (int k = 0; k < kIntervalKinds; ++k) {
    b->interval[k] = 0.0;
    b->interval_count[k] = 0;
  }
  b->last_time = kNan;
}

void buckets_add(ColumnBuckets* b, double seconds, const double* v) {
  count_interval(b, seconds);
  b->last_time = seconds;
  std::int64_t slot = slot_of(seconds, b->level);
  // A step of a new slot opens a column; a step back in time (a profile
  // whose clock restarts) joins the last column rather than reorder them.
  while (b->count == 0 || slot > b->key[b->count - 1]) {
    if (b->count < b->capacity) {
      clear_column(b, b->count, slot);
      b->first[b->count] = seconds;
      ++b->count;
      break;
    }
    if (b->level == kLevelMax) break;
    coarsen(b);
    slot = slot_of(seconds, b->level);
  }
  int c = b->count - 1;
  ++b->steps[c];
  b->time_sum[c] += seconds;
  b->last[c] = seconds;
  for (int i = 0; i < b->values; ++i) {
    double x = v[i];
    if (std::isnan(x)) continue;
    std::size_t k = at(*b, c, i);
    b->sum[k] += x;
    ++b->taken[k];
    if (b->extremes) {
      if (x < b->min[k]) b->min[k] = x;
      if (x > b->max[k]) b->max[k] = x;
    }
  }
}

double bucket_time(const ColumnBuckets& b, int c) {
  return b.time_sum[c] / static_cast<double>(b.steps[c]);
}

double bucket_mean(const ColumnBuckets& b, int c, int i) {
  std::size_t k = at(b, c, i);
  return b.taken[k] ? b.sum[k] / static_cast<double>(b.taken[k]) : kNan;
}

double bucket_min(const ColumnBuckets& b, int c, int i) {
  std::size_t k = at(b, c, i);
  return b.taken[k] && b.extremes ? b.min[k] : kNan;
}

double bucket_max(const ColumnBuckets& b, int c, int i) {
  std::size_t k = at(b, c, i);
  return b.taken[k] && b.extremes ? b.max[k] : kNan;
}

double buckets_common_interval(const ColumnBuckets& b) {
  int best = -1;
  for (int k = 0; k < kIntervalKinds; ++k)
    if (b.interval_count[k] > 0 && (best < 0 || b.interval_count[k] > b.interval_count[best]))
      best = k;
  return best < 0 ? 0.0 : b.interval[best];
}

bool bucket_gap_after(const ColumnBuckets& b, int c) {
  if (c + 1 >= b.count) return false;
  double common = buckets_common_interval(b);
  return common > 0.0 && b.key[c + 1] - b.key[c] > 1 && b.first[c + 1] - b.last[c] > 1.5 * common;
}

}  // namespace depthseries
