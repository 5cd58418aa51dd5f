// The calendar of the profile's time steps: a row gives its year, day of
// year, hour and minute; the outputs need ISO 8601 texts and minute counts of
// them on the proleptic Gregorian calendar.
#pragma once

#include <cstddef>
#include <cstdint>

namespace depthseries {

// Room for any time text below, with a final NUL.
constexpr std::size_t kIsoTimeMax = 40;

// "2008-04-14T01:00" for year 2008, day 105, hour 1, minute 0. Hours and
// minutes past their range carry into the next day (and year), as a model
// that writes hour 24 means; no time zone is implied. Returns the length.
std::size_t format_iso_time(char* out, std::int32_t year, std::int32_t day_of_year,
                            std::int32_t hour, std::int32_t minute);

// Minutes from the start of `base_year` (1 January, 00:00) to the given time,
// on the proleptic Gregorian calendar: the time coordinate of the NetCDF file.
std::int64_t minutes_since_year_start(std::int32_t base_year, std::int32_t year,
                                      std::int32_t day_of_year, std::int32_t hour,
                                      std::int32_t minute);

bool is_leap_year(std::int32_t year);

}  // namespace depthseries
