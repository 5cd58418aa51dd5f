/*
 * Groups steps into calendar days by their minute count. Each column is summed until a step of
 * another day arrives. The day is then closed: the mean of column 0 is stored, together with how
 * many leading columns averaged at or below the melting point.
 */
#include "app/permafrost/day_means.h"

#include <cstddef>

#include "profile/melting_point.h"

namespace depthseries {

namespace {

constexpr std::int64_t kMinutesPerDay = 1440;

// Floor division for negative minutes: -1 gives the quotient 0 and the remainder -1, so the day is
// -1, not 0.
std::int64_t day_of(std::int64_t minutes) {
  std::int64_t d = minutes / kMinutesPerDay;
  return minutes % kMinutesPerDay < 0 ? d - 1 : d;
}

}  // namespace

void day_means_begin(DayMeans* d, int width) {
  // The width is at least 1, so sum[0] and count[0] always exist for the day's mean.
  d->width = width > 0 ? width : 1;
  d->days.clear();
  d->open = false;
  d->sum.assign(static_cast<std::size_t>(d->width), 0.0);
  d->count.assign(static_cast<std::size_t>(d->width), 0);
}

void day_means_add(DayMeans* d, const StepStamp& at, const double* values) {
  std::int64_t day = day_of(at.minutes);
  // Closing before reopening keeps each stored day to the steps of one day only.
  if (d->open && day != d->current.day) day_means_close(d);
  if (!d->open) {
    d->open = true;
    d->current = {
        day, {at.year, static_cast<std::int32_t>(at.into_year / kMinutesPerDay) + 1}, 0.0, 0};
    for (std::size_t j = 0; j < d->sum.size(); ++j) d->sum[j] = 0.0, d->count[j] = 0;
  }
  for (std::size_t j = 0; j < d->sum.size(); ++j) {
    d->sum[j] += values[j];
    ++d->count[j];
  }
}

void day_means_close(DayMeans* d) {
  if (!d->open) return;
  d->open = false;
  DayMean m = d->current;
  // count[0] is at least 1 here, because every add raises each count, NaN values included.
  m.mean = d->sum[0] / static_cast<double>(d->count[0]);
  m.frozen_nodes = 0;
  // A value that is not a number is not at or below 0 °C: the count stops.
  while (m.frozen_nodes < d->width) {
    std::size_t j = static_cast<std::size_t>(m.frozen_nodes);
    // A column with no steps ends the count as well as a mean above the melting point does.
    if (!(d->count[j] > 0 && d->sum[j] / static_cast<double>(d->count[j]) <= kMeltingPointK)) break;
    ++m.frozen_nodes;
  }
  d->days.push_back(m);
}

void day_means_drop_before(DayMeans* d, std::int32_t year) {
  std::size_t k = 0;
  while (k < d->days.size() && d->days[k].date.year < year) ++k;
  d->days.erase(d->days.begin(), d->days.begin() + static_cast<std::ptrdiff_t>(k));
}

}  // namespace depthseries
