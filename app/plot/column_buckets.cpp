#include "app/plot/column_buckets.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/export/csv_fields.h"

namespace depthseries {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

std::size_t at(const ColumnBuckets& b, int c, int i) {
  return static_cast<std::size_t>(c) * static_cast<std::size_t>(b.values) +
         static_cast<std::size_t>(i);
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

// Column `to` takes column `from` in as well.
void merge_into(ColumnBuckets* b, int to, int from) {
  b->steps[to] += b->steps[from];
  b->time_sum[to] += b->time_sum[from];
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

// The next unit: the columns of one new unit become one.
void coarsen(ColumnBuckets* b) {
  ++b->unit;
  int n = 0;
  for (int c = 0; c < b->count; ++c) {
    // The mean time lies inside the column's unit, so inside the new one.
    std::int64_t k = calendar_unit_key(bucket_time(*b, c), b->unit);
    if (n > 0 && b->key[n - 1] == k) {
      merge_into(b, n - 1, c);
      continue;
    }
    if (n != c) copy_column(b, n, c);
    b->key[n++] = k;
  }
  b->count = n;
}

}  // namespace

std::int64_t calendar_unit_key(double seconds, int unit) {
  std::int64_t hours = static_cast<std::int64_t>(std::floor(seconds / 3600.0));
  if (unit == kColumnHour) return hours;
  std::int64_t days = hours >= 0 ? hours / 24 : -((-hours + 23) / 24);
  if (unit == kColumnDay) return days;
  // Year and month from the calendar the CSV times use
  // ("YYYY-MM-DDTHH:MM", a year of four digits in any time a profile holds).
  char iso[kCsvTimeMax];
  format_iso_time(iso, 1970, 1, 0, static_cast<std::int32_t>(days * 1440));
  std::int64_t year = std::atoll(iso);
  int month = (iso[5] - '0') * 10 + (iso[6] - '0');
  if (unit == kColumnMonth) return year * 12 + (month - 1);
  if (unit == kColumnYear) return year;
  return year >= 0 ? year / 10 : -((-year + 9) / 10);
}

void buckets_init(ColumnBuckets* b, int values, int capacity, bool extremes) {
  b->values = values;
  b->capacity = capacity < 2 ? 2 : capacity;
  b->count = 0;
  b->unit = kColumnHour;
  b->extremes = extremes;
  std::size_t cells = static_cast<std::size_t>(b->capacity) * static_cast<std::size_t>(values);
  b->steps.assign(static_cast<std::size_t>(b->capacity), 0);
  b->time_sum.assign(static_cast<std::size_t>(b->capacity), 0.0);
  b->key.assign(static_cast<std::size_t>(b->capacity), 0);
  b->sum.assign(cells, 0.0);
  b->taken.assign(cells, 0);
  b->min.assign(extremes ? cells : 0, 0.0);
  b->max.assign(extremes ? cells : 0, 0.0);
}

void buckets_add(ColumnBuckets* b, double seconds, const double* v) {
  std::int64_t unit_key = calendar_unit_key(seconds, b->unit);
  // A step of a new unit opens a column; a step back in time (a profile
  // whose clock restarts) joins the last column rather than reorder them.
  while (b->count == 0 || unit_key > b->key[b->count - 1]) {
    if (b->count < b->capacity) {
      clear_column(b, b->count, unit_key);
      ++b->count;
      break;
    }
    // Decades are the coarsest: past that the last column takes the rest.
    if (b->unit == kColumnDecade) break;
    coarsen(b);
    unit_key = calendar_unit_key(seconds, b->unit);
  }
  int c = b->count - 1;
  ++b->steps[c];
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
