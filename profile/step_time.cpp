/*
 * Turns a row's written year, day, hour and minute into minutes since 1970 and into the calendar
 * year the step falls in, with its offset in that year, moving a whole year at a time until the
 * offset lies inside one year.
 */
#include "profile/step_time.h"

#include "profile/calendar.h"

namespace depthseries {

std::int64_t step_minutes(const NodeRow& row) {
  return minutes_since_year_start(1970, row.year, row.day_of_year, row.hour, row.minute);
}

StepStamp step_stamp(const NodeRow& row) {
  std::int32_t y = row.year;
  std::int64_t into = minutes_since_year_start(y, y, row.day_of_year, row.hour, row.minute);
  std::int64_t year_minutes = (is_leap_year(y) ? 366 : 365) * std::int64_t{1440};
  // A wild day or hour could carry over many years: walk until it fits.
  while (into >= year_minutes) {
    into -= year_minutes;
    ++y;
    year_minutes = (is_leap_year(y) ? 366 : 365) * std::int64_t{1440};
  }
  // A day or hour below its range leaves the offset negative, so it moves back a year at a time.
  while (into < 0) {
    --y;
    year_minutes = (is_leap_year(y) ? 366 : 365) * std::int64_t{1440};
    into += year_minutes;
  }
  return {step_minutes(row), y,        into,      year_minutes, row.year,
          row.day_of_year,   row.hour, row.minute};
}

}  // namespace depthseries
