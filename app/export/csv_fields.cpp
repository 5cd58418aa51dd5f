#include "app/export/csv_fields.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace depthseries {

namespace {

// Division rounded down: the leap days before year 0 count back, not toward it.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// Days from 1970-01-01 to year-01-01 on the proleptic Gregorian calendar
// (astronomical years: year 0 is a leap year, the year before 1).
std::int64_t days_to_year(std::int64_t y) {
  std::int64_t p = y - 1;
  return 365 * (y - 1970) + (floor_div(p, 4) - floor_div(p, 100) + floor_div(p, 400)) -
         (1969 / 4 - 1969 / 100 + 1969 / 400);
}

// Civil date of a day count from 1970-01-01 (the well-known era algorithm).
void civil_from_days(std::int64_t z, std::int64_t* y, int* m, int* d) {
  z += 719468;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2 ? 1 : 0);
}

std::int64_t minutes_since_epoch(std::int32_t year, std::int32_t day_of_year, std::int32_t hour,
                                 std::int32_t minute) {
  std::int64_t days = days_to_year(year) + (static_cast<std::int64_t>(day_of_year) - 1);
  return days * 1440 + static_cast<std::int64_t>(hour) * 60 + minute;
}

}  // namespace

bool is_leap_year(std::int32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::int64_t minutes_since_year_start(std::int32_t base_year, std::int32_t year,
                                      std::int32_t day_of_year, std::int32_t hour,
                                      std::int32_t minute) {
  return minutes_since_epoch(year, day_of_year, hour, minute) -
         minutes_since_epoch(base_year, 1, 0, 0);
}

std::size_t format_iso_time(char* out, std::int32_t year, std::int32_t day_of_year,
                            std::int32_t hour, std::int32_t minute) {
  std::int64_t t = minutes_since_epoch(year, day_of_year, hour, minute);
  std::int64_t days = floor_div(t, 1440);
  std::int64_t rest = t - days * 1440;
  std::int64_t y;
  int m, d;
  civil_from_days(days, &y, &m, &d);
  // Years 0 to 9999 in four digits; any other in the expanded form of one
  // more digit and a sign, so that the text still sorts and parses as a year.
  const char* form =
      y >= 0 && y <= 9999 ? "%04lld-%02d-%02dT%02d:%02d" : "%+06lld-%02d-%02dT%02d:%02d";
  int n = std::snprintf(out, kCsvTimeMax, form, static_cast<long long>(y), m, d,
                        static_cast<int>(rest / 60), static_cast<int>(rest % 60));
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t format_shortest_real(char* out, double v) {
  if (std::isnan(v)) {
    std::memcpy(out, "nan", 4);
    return 3;
  }
  // to_chars without a precision gives the shortest text that round-trips.
  auto r = std::to_chars(out, out + kCsvRealMax - 1, v);
  *r.ptr = '\0';
  return static_cast<std::size_t>(r.ptr - out);
}

std::size_t format_csv_text(char* out, const char* text, std::size_t n) {
  bool quote = false;
  for (std::size_t i = 0; i < n; ++i)
    if (text[i] == ',' || text[i] == '"' || text[i] == '\r' || text[i] == '\n') quote = true;
  if (!quote) {
    std::memcpy(out, text, n);
    return n;
  }
  std::size_t k = 0;
  out[k++] = '"';
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] == '"') out[k++] = '"';
    out[k++] = text[i];
  }
  out[k++] = '"';
  return k;
}

}  // namespace depthseries
