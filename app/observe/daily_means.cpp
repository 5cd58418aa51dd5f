/*
 * Computes time-weighted daily means and the share of each UTC day they cover, from a series of
 * times and values. most_common_interval sets how long a step's value may hold. daily_means then
 * splits each step's held span at day boundaries, summing value times seconds and the seconds
 * themselves per day.
 */
#include "app/observe/daily_means.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace depthseries {

namespace {

std::int64_t floor_day(std::int64_t seconds) {
  std::int64_t d = seconds / kSecondsPerDay;
  // Rounds toward minus infinity: -1 second gives day -1, where division alone would give 0.
  return seconds % kSecondsPerDay < 0 ? d - 1 : d;
}

}  // namespace

std::int64_t most_common_interval(const std::int64_t* t, std::size_t n) {
  std::map<std::int64_t, std::size_t> counts;
  for (std::size_t i = 1; i < n; ++i)
    if (t[i] > t[i - 1]) ++counts[t[i] - t[i - 1]];
  std::int64_t best = 0;
  std::size_t best_count = 0;
  for (const auto& [gap, count] : counts)  // ascending: the first of a tie wins
    if (count > best_count) best = gap, best_count = count;
  return best;
}

void daily_means(const std::int64_t* t, const double* v, std::size_t n, DailyMeans* out) {
  out->mean.clear();
  out->cover.clear();
  if (n == 0) return;
  const std::int64_t hold = most_common_interval(t, n);
  out->first_day = floor_day(t[0]);
  // The last step also holds for the common interval, so the last day may follow the last time's
  // day.
  const std::int64_t last_day = floor_day(t[n - 1] + hold);
  const std::size_t days = static_cast<std::size_t>(last_day - out->first_day + 1);
  std::vector<double> sum(days, 0.0);
  std::vector<std::int64_t> covered(days, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(v[i])) continue;
    std::int64_t from = t[i];
    std::int64_t to = from + hold;
    // A value never holds past the next time. Example: hold 3600, a step at 84600 and the next at
    // 90000: it holds until 88200, with 1800 s in day 0 and 1800 s in day 1, and 88200 to 90000
    // stays uncovered.
    if (i + 1 < n) to = std::min(to, t[i + 1]);
    while (from < to) {
      std::int64_t day = floor_day(from);
      std::int64_t until = std::min(to, (day + 1) * kSecondsPerDay);
      std::size_t k = static_cast<std::size_t>(day - out->first_day);
      sum[k] += v[i] * static_cast<double>(until - from);
      covered[k] += until - from;
      from = until;
    }
  }
  out->mean.resize(days);
  out->cover.resize(days);
  for (std::size_t k = 0; k < days; ++k) {
    out->cover[k] = static_cast<double>(covered[k]) / static_cast<double>(kSecondsPerDay);
    out->mean[k] = covered[k] > 0 ? sum[k] / static_cast<double>(covered[k]) : NAN;
  }
}

}  // namespace depthseries
