#include "app/plot/figure_controls.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/export/csv_fields.h"

namespace depthseries {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr int kSizeMin = 100, kSizeMax = 20000;
constexpr int kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// A finite number filling the whole text.
bool whole_number(const char* text, std::size_t n, double* out) {
  if (n == 0 || n > 40) return false;
  char copy[41];
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  char* end = nullptr;
  *out = std::strtod(copy, &end);
  return *end == '\0' && std::isfinite(*out);
}

// "YYYY-MM-DD", optionally with "THH:MM" or " HH:MM" (and ":SS"), as seconds
// since 1970; the calendar is the proleptic Gregorian.
bool iso_seconds(const char* text, std::size_t n, double* out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  char copy[41];
  if (n == 0 || n > 40) return false;
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  if (std::sscanf(copy, "%4d-%2d-%2d%n", &y, &mo, &d, &used) != 3 || used != 10) return false;
  if (copy[used] == 'T' || copy[used] == ' ') {
    int more = 0;
    if (std::sscanf(copy + used + 1, "%2d:%2d%n", &h, &mi, &more) != 2 || more != 5) return false;
    used += 1 + more;
    if (copy[used] == ':') {
      if (std::sscanf(copy + used + 1, "%2d%n", &s, &more) != 1 || more != 2) return false;
      used += 1 + more;
    }
  }
  if (copy[used] != '\0' || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
    return false;
  int day = kMonthStart[mo - 1] + d + (mo > 2 && is_leap_year(y) ? 1 : 0);
  *out = 60.0 * static_cast<double>(minutes_since_year_start(1970, y, day, h, mi)) + s;
  return true;
}

// "A:B" split at its separating colon; times hold colons of their own, so
// the separator is the one followed by a date (or the only one).
bool split_range(const char* value, bool times, std::size_t* left, const char** right) {
  const char* colon = nullptr;
  for (const char* p = value; (p = std::strchr(p, ':')) != nullptr; ++p) {
    if (!times || (std::strlen(p + 1) >= 10 && p[5] == '-')) {
      colon = p;
      break;
    }
  }
  if (!colon) return false;
  *left = static_cast<std::size_t>(colon - value);
  *right = colon + 1;
  return true;
}

bool parse_range(const char* value, bool times, double* a, double* b) {
  std::size_t n;
  const char* right;
  if (!split_range(value, times, &n, &right)) return false;
  auto take = [times](const char* t, std::size_t len, double* out) {
    return times ? iso_seconds(t, len, out) : whole_number(t, len, out);
  };
  return take(value, n, a) && take(right, std::strlen(right), b);
}

}  // namespace

FigureControls::FigureControls()
    : colour_min(kNan),
      colour_max(kNan),
      depth_top(kNan),
      depth_bottom(kNan),
      time_from(kNan),
      time_to(kNan) {}

bool parse_figure_option(FigureOption option, const char* value, FigureControls* f,
                         const char** why) {
  switch (option) {
    case FigureOption::kSize: {
      int w = 0, h = 0, used = 0;
      if (std::sscanf(value, "%dx%d%n", &w, &h, &used) != 2 || value[used] != '\0' ||
          w < kSizeMin || h < kSizeMin || w > kSizeMax || h > kSizeMax) {
        *why = "plot size needs WIDTHxHEIGHT, each 100 to 20000:";
        return false;
      }
      f->width = w;
      f->height = h;
      return true;
    }
    case FigureOption::kTitle:
      if (std::strlen(value) > kPlotTitleMax) {
        *why = "plot title longer than 200 characters:";
        return false;
      }
      std::snprintf(f->title, sizeof f->title, "%s", value);
      return true;
    case FigureOption::kColourRange:
      if (!parse_range(value, false, &f->colour_min, &f->colour_max) ||
          !(f->colour_min < f->colour_max)) {
        *why = "colour range needs MIN:MAX in degrees C, MIN below MAX:";
        return false;
      }
      return true;
    case FigureOption::kDepthRange:
      if (!parse_range(value, false, &f->depth_top, &f->depth_bottom) ||
          !(f->depth_top < f->depth_bottom)) {
        *why = "depth range needs TOP:BOTTOM in metres, TOP above BOTTOM:";
        return false;
      }
      return true;
    case FigureOption::kTimeRange:
      if (!parse_range(value, true, &f->time_from, &f->time_to) || !(f->time_from < f->time_to)) {
        *why = "time range needs FROM:TO as ISO dates (YYYY-MM-DD[THH:MM]), FROM first:";
        return false;
      }
      return true;
  }
  return false;
}

void figure_limits(const FigureControls& f, double* top, double* bottom, double* lo, double* hi) {
  if (std::isfinite(f.depth_top)) {
    *top = f.depth_top;
    *bottom = f.depth_bottom;
  }
  if (std::isfinite(f.colour_min)) {
    *lo = f.colour_min;
    *hi = f.colour_max;
  }
}

bool figure_takes_time(const FigureControls& f, double seconds) {
  return !(seconds < f.time_from) && !(seconds > f.time_to);
}

}  // namespace depthseries
