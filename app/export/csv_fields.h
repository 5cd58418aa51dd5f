// Field texts shared by every CSV file the program writes: ISO 8601 times
// built from a profile row's year, day of year, hour and minute, and reals as
// the shortest decimal that reads back as the same double.
#pragma once

#include <cstddef>
#include <cstdint>

namespace depthseries {

// Room for any time text below and any real text below, with a final NUL.
constexpr std::size_t kCsvTimeMax = 40;
constexpr std::size_t kCsvRealMax = 32;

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

// The shortest decimal that reads back as v ("0.5", "273.15", "1e-05");
// "nan", "inf" and "-inf" for the others. Returns the length.
std::size_t format_shortest_real(char* out, double v);

bool is_leap_year(std::int32_t year);

// A text field of a CSV record: as it is, or in double quotes with each
// quote doubled when it holds a comma, a quote, a CR or an LF. `out` has room
// for 2 * n + 2 characters. Returns the length (no NUL is written).
std::size_t format_csv_text(char* out, const char* text, std::size_t n);

}  // namespace depthseries
