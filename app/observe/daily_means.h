// Daily means of a series of steps, by time: each step's value holds from
// its time until the next step, but never longer than the series' most
// common interval (a gap stays a gap), and a missing value (NaN) holds
// nothing. A day's mean is the held values' integral over the part of the
// UTC day they cover, divided by that part; its coverage is the part's share
// of the day.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace depthseries {

constexpr std::int64_t kSecondsPerDay = 86400;

struct DailyMeans {
  std::int64_t first_day = 0;  // days since 1970-01-01 of mean[0]
  std::vector<double> mean;    // NaN where nothing covers the day
  std::vector<double> cover;   // 0..1
};

// The most common positive interval between consecutive times (the shortest
// of equally common ones); 0 with fewer than two distinct times.
std::int64_t most_common_interval(const std::int64_t* seconds, std::size_t n);

void daily_means(const std::int64_t* seconds, const double* values, std::size_t n, DailyMeans* out);

}  // namespace depthseries
