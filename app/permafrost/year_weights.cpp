/*
 * Collects one year's steps into buckets keyed by the minutes between consecutive steps, then
 * derives the year's coverage and time-weighted means once it is complete. weights_begin sizes the
 * per-step value row and clears; weights_add is then called for each step in time order and
 * credits the previous step's values to the bucket of the interval that follows it. weights_cover
 * picks the usual interval, and weights_mean takes it back through YearCover as the cap on every
 * bucket's weight. The latest step is held apart and weighted until the year's end.
 */
#include "app/permafrost/year_weights.h"

#include <cstddef>

namespace depthseries {

namespace {

constexpr double kMinutesPerDay = 1440.0;

// The smaller of the two; e.g. held 90 and usual 60 give 60.
std::int64_t capped(std::int64_t held, std::int64_t usual) { return held < usual ? held : usual; }

}  // namespace

void weights_begin(YearWeights* w, int width) {
  // A negative width counts as zero, so every per-value loop runs no times.
  w->width = width > 0 ? width : 0;
  w->last.assign(static_cast<std::size_t>(w->width), 0.0);
  weights_clear(w);
}

void weights_clear(YearWeights* w) {
  w->interval.clear();
  w->count.clear();
  w->sums.clear();
  w->seen = false;
  w->last_minutes = w->year_end = w->year_length = 0;
}

void weights_add(YearWeights* w, const StepStamp& at, const double* values) {
  std::size_t width = static_cast<std::size_t>(w->width);
  if (w->seen) {
    // A repeated time gives a gap of 0, which gets a bucket of its own.
    std::int64_t gap = at.minutes - w->last_minutes;
    std::size_t b = 0;
    while (b < w->interval.size() && w->interval[b] != gap) ++b;
    if (b == w->interval.size()) {
      w->interval.push_back(gap);
      w->count.push_back(0);
      w->sums.resize(w->sums.size() + width, 0.0);
    }
    ++w->count[b];
    // The previous step's values are credited, because a step holds until the next one; sums is
    // laid out bucket by bucket, width entries each.
    for (std::size_t j = 0; j < width; ++j) w->sums[b * width + j] += w->last[j];
  }
  for (std::size_t j = 0; j < width; ++j) w->last[j] = values[j];
  w->seen = true;
  w->last_minutes = at.minutes;
  // The start of the year plus its length; e.g. minutes 5000 with into_year 1000 and year_length
  // 525600 give 529600.
  w->year_end = at.minutes - at.into_year + at.year_length;
  w->year_length = at.year_length;
}

YearCover weights_cover(const YearWeights& w) {
  // regular holds with zero or one bucket.
  YearCover c{0.0, 0.0, w.interval.size() <= 1, 0};
  if (w.interval.empty()) return c;
  std::size_t most = 0;
  // On equal counts the longer interval wins; e.g. ten intervals of 60 and ten of 120 give usual
  // 120.
  for (std::size_t b = 1; b < w.interval.size(); ++b)
    if (w.count[b] > w.count[most] ||
        (w.count[b] == w.count[most] && w.interval[b] > w.interval[most]))
      most = b;
  c.usual = w.interval[most];
  // The last step holds until the year's end, as far as the usual interval.
  std::int64_t held = capped(w.year_end - w.last_minutes, c.usual);
  std::int64_t longest = 0;
  for (std::size_t b = 0; b < w.interval.size(); ++b) {
    // Each interval counts as at most the usual one; with usual 60, an interval of 300 adds only
    // 60.
    held += w.count[b] * capped(w.interval[b], c.usual);
    if (is_gap(w.interval[b], c.usual) && w.interval[b] > longest) longest = w.interval[b];
  }
  c.coverage = static_cast<double>(held) / static_cast<double>(w.year_length);
  c.longest_gap_days = static_cast<double>(longest) / kMinutesPerDay;
  return c;
}

double weights_mean(const YearWeights& w, const YearCover& c, int j) {
  std::size_t width = static_cast<std::size_t>(w.width), k = static_cast<std::size_t>(j);
  // The tail gets the same capped weight as in weights_cover, so the mean and the coverage agree.
  double tail = static_cast<double>(capped(w.year_end - w.last_minutes, c.usual));
  double sum = tail * w.last[k], total = tail;
  for (std::size_t b = 0; b < w.interval.size(); ++b) {
    double weight = static_cast<double>(capped(w.interval[b], c.usual));
    sum += weight * w.sums[b * width + k];
    total += weight * static_cast<double>(w.count[b]);
  }
  return sum / total;
}

}  // namespace depthseries
