#include "app/plot/date_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "profile/calendar.h"

namespace depthseries {

namespace {

enum class Unit { kHour, kDay, kMonth, kYear };

struct Spacing {
  Unit unit;
  int count;
  double approx_seconds;
};

constexpr double kHour = 3600.0;
constexpr double kDay = 86400.0;
constexpr double kMonth = 30.436875 * kDay;
constexpr double kYear = 365.2425 * kDay;

constexpr Spacing kSpacings[] = {
    {Unit::kHour, 1, kHour},
    {Unit::kHour, 3, 3 * kHour},
    {Unit::kHour, 6, 6 * kHour},
    {Unit::kHour, 12, 12 * kHour},
    {Unit::kDay, 1, kDay},
    {Unit::kDay, 2, 2 * kDay},
    {Unit::kDay, 7, 7 * kDay},
    {Unit::kDay, 14, 14 * kDay},
    {Unit::kMonth, 1, kMonth},
    {Unit::kMonth, 3, 3 * kMonth},
    {Unit::kMonth, 6, 6 * kMonth},
    {Unit::kYear, 1, kYear},
    {Unit::kYear, 2, 2 * kYear},
    {Unit::kYear, 5, 5 * kYear},
    {Unit::kYear, 10, 10 * kYear},
    {Unit::kYear, 20, 20 * kYear},
    {Unit::kYear, 50, 50 * kYear},
    {Unit::kYear, 100, 100 * kYear},
    {Unit::kYear, 1000, 1000 * kYear},
    {Unit::kYear, 10000, 10000 * kYear},
};

constexpr int kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// "YYYY-MM-DDTHH:MM" of a time in seconds (whole minutes); a year outside
// 0..9999 in its expanded form ("-00100-03-01T00:00"). Days, not minutes, so
// that no count overflows for any year.
void iso_of(double seconds, char* out) {
  double minutes = std::floor(seconds / 60.0);
  double days = std::floor(minutes / 1440.0);
  format_iso_time(out, 1970, static_cast<std::int32_t>(days) + 1, 0,
                  static_cast<std::int32_t>(minutes - days * 1440.0));
}

// Where the year ends: at the '-' before the month ("-MM-DDTHH:MM").
const char* after_year(const char* iso) { return std::strchr(iso + 1, '-'); }
int year_length(const char* iso) { return static_cast<int>(after_year(iso) - iso); }

double month_start_seconds(std::int64_t month_index) {
  std::int64_t y = month_index >= 0 ? month_index / 12 : -((-month_index + 11) / 12);
  int m = static_cast<int>(month_index - y * 12);
  int day = kMonthStart[m] + 1 + (m >= 2 && is_leap_year(static_cast<std::int32_t>(y)) ? 1 : 0);
  return 60.0 * static_cast<double>(
                    minutes_since_year_start(1970, static_cast<std::int32_t>(y), day, 0, 0));
}

void put_label(DateTick* t, Unit unit) {
  char iso[kIsoTimeMax];
  iso_of(t->seconds, iso);
  // iso: YEAR-MM-DDTHH:MM
  const char* rest = after_year(iso);
  int year = year_length(iso);
  switch (unit) {
    case Unit::kHour:
      // The year is left to the axis caption: the labels stay apart.
      std::snprintf(t->label, sizeof t->label, "%.5s %.5s", rest + 1, rest + 7);
      break;
    case Unit::kDay:
      std::snprintf(t->label, sizeof t->label, "%.*s", year + 6, iso);
      break;
    case Unit::kMonth:
      std::snprintf(t->label, sizeof t->label, "%.*s", year + 3, iso);
      break;
    case Unit::kYear:
      std::snprintf(t->label, sizeof t->label, "%.*s", year, iso);
      break;
  }
}

// The characters of a label of the unit, with a year of `year` characters.
double label_length(Unit unit, int year) {
  switch (unit) {
    case Unit::kHour:
      return 11.0;  // "04-14 06:00": no year
    case Unit::kDay:
      return year + 6.0;
    case Unit::kMonth:
      return year + 3.0;
    case Unit::kYear:
      return year;
  }
  return 11.0;
}

// The ticks of one spacing within [t0, t1], labelled; -1 when there would
// be more than kDateTicksMax.
int spaced_ticks(const Spacing& s, double t0, double t1, DateTick* out) {
  int n = 0;
  if (s.unit == Unit::kHour || s.unit == Unit::kDay) {
    double step = s.unit == Unit::kHour ? s.count * kHour : s.count * kDay;
    for (double t = std::ceil(t0 / step) * step; t <= t1; t += step) {
      if (n == kDateTicksMax) return -1;
      out[n++].seconds = t;
    }
  } else {
    char iso[kIsoTimeMax];
    iso_of(t0, iso);
    std::int64_t year = std::atoll(iso);
    const char* rest = after_year(iso);
    std::int64_t month = (rest[1] - '0') * 10 + (rest[2] - '0') - 1;
    std::int64_t index = year * 12 + month;
    std::int64_t every = s.unit == Unit::kMonth ? s.count : s.count * 12;
    // Up to a whole multiple, before year 0 too.
    std::int64_t below = index / every * every;
    index = below < index ? below + every : below;
    for (;; index += every) {
      double t = month_start_seconds(index);
      if (t < t0) continue;
      if (t > t1) break;
      if (n == kDateTicksMax) return -1;
      out[n++].seconds = t;
    }
  }
  for (int i = 0; i < n; ++i) put_label(&out[i], s.unit);
  return n;
}

// Whether every two neighbouring labels, each centred on its tick, keep two
// characters between them on an axis of `room` characters. The labels are
// measured as written: a year of six characters (-00100) takes its room.
bool labels_fit(const DateTick* ticks, int n, double t0, double t1, double room) {
  double per_second = room / std::max(t1 - t0, 1.0);
  for (int i = 1; i < n; ++i) {
    double half_widths =
        0.5 * static_cast<double>(std::strlen(ticks[i - 1].label) + std::strlen(ticks[i].label));
    if ((ticks[i].seconds - ticks[i - 1].seconds) * per_second < half_widths + 2.0) return false;
  }
  return true;
}

}  // namespace

int date_ticks(double t0, double t1, double room, DateTick* out) {
  if (!std::isfinite(t0) || !std::isfinite(t1)) return 0;
  // A time axis that runs backwards has the same ticks, in rising order.
  if (t1 < t0) std::swap(t0, t1);
  // The labels' widths: the year's characters (four, or six expanded) and
  // the rest of the label.
  char a[kIsoTimeMax], b[kIsoTimeMax];
  iso_of(t0, a);
  iso_of(t1, b);
  int year = std::max(year_length(a), year_length(b));
  // The finest spacing whose labels fit: first by the spacing's nominal
  // length (a little uneven for months is allowed for), then by the labels
  // as written. The coarsest holds one label at most on any axis a profile
  // gives, which cannot collide.
  constexpr int kCount = sizeof kSpacings / sizeof kSpacings[0];
  for (int k = 0; k < kCount; ++k) {
    const Spacing& c = kSpacings[k];
    bool last = k + 1 == kCount;
    double spacing_room = room * c.approx_seconds * 0.9 / std::max(t1 - t0, 1.0);
    double ticks = std::floor((t1 - t0) / c.approx_seconds) + 1.0;
    if (!last && (spacing_room < label_length(c.unit, year) + 2.0 || ticks > kDateTicksMax))
      continue;
    int n = spaced_ticks(c, t0, t1, out);
    if (n >= 0 && (last || labels_fit(out, n, t0, t1, room))) return n;
  }
  return 0;
}

void date_caption(double t0, double t1, double room, char* out, int cap) {
  DateTick ticks[kDateTicksMax];
  int n = date_ticks(t0, t1, room, ticks);
  // Only hour labels leave the year out.
  if (n == 0 || std::strlen(ticks[0].label) != 11) {
    std::snprintf(out, static_cast<std::size_t>(cap), "Time");
    return;
  }
  char a[kIsoTimeMax], b[kIsoTimeMax];
  iso_of(t0, a);
  iso_of(t1, b);
  if (t1 < t0) std::swap(a, b);
  int na = year_length(a), nb = year_length(b);
  if (na == nb && std::strncmp(a, b, static_cast<std::size_t>(na)) == 0)
    std::snprintf(out, static_cast<std::size_t>(cap), "Time (%.*s)", na, a);
  else
    // A year with a sign would make "-0100--0099": words there.
    std::snprintf(out, static_cast<std::size_t>(cap), "Time (%.*s%s%.*s)", na, a,
                  a[0] == '-' || a[0] == '+' || b[0] == '-' || b[0] == '+' ? " to " : "-", nb, b);
}

}  // namespace depthseries
