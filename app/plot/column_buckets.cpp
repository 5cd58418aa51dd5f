#include "app/plot/column_buckets.h"

#include <cmath>
#include <limits>

namespace depthseries {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

std::size_t at(const ColumnBuckets& b, int c, int i) {
  return static_cast<std::size_t>(c) * static_cast<std::size_t>(b.values) +
         static_cast<std::size_t>(i);
}

void clear_column(ColumnBuckets* b, int c) {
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

// Column `to` becomes columns `from` and `from + 1` together.
void merge_pair(ColumnBuckets* b, int to, int from) {
  b->steps[to] = b->steps[from] + b->steps[from + 1];
  b->time_sum[to] = b->time_sum[from] + b->time_sum[from + 1];
  for (int i = 0; i < b->values; ++i) {
    std::size_t t = at(*b, to, i), f = at(*b, from, i), g = at(*b, from + 1, i);
    b->sum[t] = b->sum[f] + b->sum[g];
    b->taken[t] = b->taken[f] + b->taken[g];
    if (b->extremes) {
      b->min[t] = std::fmin(b->min[f], b->min[g]);
      b->max[t] = std::fmax(b->max[f], b->max[g]);
    }
  }
}

}  // namespace

void buckets_init(ColumnBuckets* b, int values, int capacity, bool extremes) {
  b->values = values;
  b->capacity = capacity & ~1;
  b->count = 0;
  b->span = 1;
  b->filling = 0;
  b->extremes = extremes;
  std::size_t cells = static_cast<std::size_t>(b->capacity) * static_cast<std::size_t>(values);
  b->steps.assign(static_cast<std::size_t>(b->capacity), 0);
  b->time_sum.assign(static_cast<std::size_t>(b->capacity), 0.0);
  b->sum.assign(cells, 0.0);
  b->taken.assign(cells, 0);
  b->min.assign(extremes ? cells : 0, 0.0);
  b->max.assign(extremes ? cells : 0, 0.0);
}

void buckets_add(ColumnBuckets* b, double seconds, const double* v) {
  if (b->count == 0 || b->filling == b->span) {
    if (b->count == b->capacity) {
      for (int c = 0; c < b->capacity / 2; ++c) merge_pair(b, c, 2 * c);
      b->count = b->capacity / 2;
      b->span *= 2;
    }
    // After a merge the last column is full at the new span as well.
    if (b->count == 0 || b->steps[b->count - 1] == b->span) {
      clear_column(b, b->count);
      ++b->count;
    }
    b->filling = b->steps[b->count - 1];
  }
  int c = b->count - 1;
  ++b->steps[c];
  ++b->filling;
  b->time_sum[c] += seconds;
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

}  // namespace depthseries
