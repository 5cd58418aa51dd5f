/*
 * Converts ISO 8601 date and time text to seconds since 1970-01-01 00:00 UTC. parse_iso_seconds
 * walks a single position through the text with digits and take, and checks the calendar with leap
 * and the month lengths. days_from_civil converts the date, then the time is added and the offset
 * subtracted.
 */
#include <cstdint>

#include "app/observe/observations.h"

namespace depthseries {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Months are counted from March, so February comes last and its leap day needs no term. Example:
  // for 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080, and 584388 + 135080 -
  // 719468 = 0.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Exactly `count` digits at s[*at], as a number.
bool digits(const char* s, std::size_t n, std::size_t* at, int count, int* value) {
  // When fewer than count characters remain, this fails without reading past n.
  if (*at + static_cast<std::size_t>(count) > n) return false;
  int v = 0;
  for (int k = 0; k < count; ++k) {
    char c = s[*at + static_cast<std::size_t>(k)];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *at += static_cast<std::size_t>(count);
  *value = v;
  return true;
}

bool take(const char* s, std::size_t n, std::size_t* at, char c) {
  if (*at < n && s[*at] == c) {
    ++*at;
    return true;
  }
  return false;
}

}  // namespace

bool parse_iso_seconds(const char* s, std::size_t n, std::int64_t* seconds) {
  std::size_t at = 0;
  int year, month, day, hour = 0, minute = 0, second = 0;
  if (!digits(s, n, &at, 4, &year) || !take(s, n, &at, '-') || !digits(s, n, &at, 2, &month) ||
      !take(s, n, &at, '-') || !digits(s, n, &at, 2, &day))
    return false;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  if (day > kDays[month - 1] + (month == 2 && leap(year) ? 1 : 0)) return false;
  if (at < n && (s[at] == 'T' || s[at] == ' ')) {
    ++at;
    if (!digits(s, n, &at, 2, &hour) || !take(s, n, &at, ':') || !digits(s, n, &at, 2, &minute))
      return false;
    // Seconds are optional: "04:05" leaves them at 0.
    if (take(s, n, &at, ':') && !digits(s, n, &at, 2, &second)) return false;
    // 24:00 is the end of the day, as ISO 8601 allows.
    if (hour > 24 || minute > 59 || second > 59 || (hour == 24 && (minute || second))) return false;
  }
  std::int64_t offset = 0;
  if (take(s, n, &at, 'Z')) {
  } else if (at < n && (s[at] == '+' || s[at] == '-')) {
    int sign = s[at] == '-' ? -1 : 1;
    ++at;
    int oh, om = 0;
    if (!digits(s, n, &at, 2, &oh)) return false;
    // The offset's minutes are optional: "+01" ends here, while "+0130" and "+01:30" both give
    // 5400 seconds.
    if (at < n) {
      take(s, n, &at, ':');
      if (!digits(s, n, &at, 2, &om)) return false;
    }
    if (oh > 23 || om > 59) return false;
    // The offset is subtracted below, so "T12:00+01:00" is 11:00 UTC.
    offset = sign * (oh * 3600 + om * 60);
  }
  // Any text left over, such as a fraction of a second, makes the whole time invalid.
  if (at != n) return false;
  *seconds =
      days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
  return true;
}

}  // namespace depthseries
