/*
 * Reads the --plot value and each figure option into PictureRequest and FigureControls. Every
 * parser returns a UsageError that holds a message and the offending value, or an empty one ({})
 * when the value is taken. The helpers accept a value only when it is consumed whole: numbers
 * through parse_depth_text, ISO dates through sscanf with %n length checks, and MIN:MAX ranges
 * split at their separating colon.
 */
#include "app/picture_arguments.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/depth_text.h"
#include "app/output/made_name.h"
#include "profile/calendar.h"

namespace depthseries {

namespace {

struct KindName {
  const char* name;
  PictureKind kind;
};
constexpr KindName kKinds[] = {
    {"section", PictureKind::kSection},
    {"series", PictureKind::kSeries},
    {"trumpet", PictureKind::kTrumpet},
};

struct FormatName {
  const char* extension;
  PictureFormat format;
};
// Extensions are lowercase here, because same_ignoring_case lowers only the file's side.
constexpr FormatName kFormats[] = {
    {"png", PictureFormat::kPng},
    {"svg", PictureFormat::kSvg},
    {"pdf", PictureFormat::kPdf},
};

// Only a's letters are lowered, so b must already be lowercase; e.g. "PNG" matches "png".
bool same_ignoring_case(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
    if (x != *b) return false;
  }
  // Both strings must end together, so "pngx" does not match "png".
  return *a == *b;
}

constexpr int kSizeMin = 100;
// Days before each month in a common year; kMonthStart[mo - 1] + d gives a one-based day of the
// year.
constexpr int kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// A finite number filling the whole text, in the forms every number of the
// command line takes (0.5, .5, 5e-1, 5d-1; no hexadecimal, no inf).
bool whole_number(const char* text, std::size_t n, double* out) {
  return parse_depth_text(text, n, out) && std::isfinite(*out);
}

// "YYYY-MM-DD", optionally with "THH:MM" or " HH:MM" (and ":SS"), as seconds
// since 1970; the calendar is the proleptic Gregorian.
bool iso_seconds(const char* text, std::size_t n, double* out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  char copy[41];
  // copy holds at most 40 characters and the terminator; longer text is refused.
  if (n == 0 || n > 40) return false;
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  // used must be 10, so each part must be written at full width; "2020-1-05" stops at 9 and is
  // refused.
  if (std::sscanf(copy, "%4d-%2d-%2d%n", &y, &mo, &d, &used) != 3 || used != 10) return false;
  if (copy[used] == 'T' || copy[used] == ' ') {
    int more = 0;
    // more must be 5, so the hour and the minute each take two digits.
    if (std::sscanf(copy + used + 1, "%2d:%2d%n", &h, &mi, &more) != 2 || more != 5) return false;
    used += 1 + more;
    if (copy[used] == ':') {
      if (std::sscanf(copy + used + 1, "%2d%n", &s, &more) != 1 || more != 2) return false;
      used += 1 + more;
    }
  }
  if (copy[used] != '\0' || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
    return false;
  // The leap day is added only after February; e.g. 1 March of a leap year is 59 + 1 + 1 = 61.
  int day = kMonthStart[mo - 1] + d + (mo > 2 && is_leap_year(y) ? 1 : 0);
  *out = 60.0 * static_cast<double>(minutes_since_year_start(1970, y, day, h, mi)) + s;
  return true;
}

// "A:B" split at its separating colon; times hold colons of their own, so
// the separator is the one followed by a date (or the only one).
bool split_range(const char* value, bool times, std::size_t* left, const char** right) {
  const char* colon = nullptr;
  for (const char* p = value; (p = std::strchr(p, ':')) != nullptr; ++p) {
    // For times, the separator is the colon followed by at least 10 characters with '-' at p[5],
    // the one after "YYYY"; in "2000-01-01T00:00:2001-01-01" the colon after "T00" is passed over.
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

// "1991,2000,2010": years of four digits at most, each once, at most
// kTrumpetYearsMax of them.
bool parse_years(const char* value, FigureControls* f) {
  int count = 0;
  const char* p = value;
  for (;;) {
    int year = 0, used = 0;
    // A leading digit is required, so a sign or space is refused; %4d reads at most four digits,
    // so a fifth digit then fails the separator check.
    if (*p < '0' || *p > '9' || std::sscanf(p, "%4d%n", &year, &used) != 1 || year < 1)
      return false;
    p += used;
    if (*p != ',' && *p != '\0') return false;
    // The check comes after parsing, so only a year beyond the limit fails.
    if (count == kTrumpetYearsMax) return false;
    for (int k = 0; k < count; ++k)
      if (f->trumpet_years[k] == year) return false;
    f->trumpet_years[count++] = year;
    if (*p == '\0') break;
    ++p;
  }
  // The count is set only on success; on failure the years already parsed may have been written
  // into trumpet_years.
  f->trumpet_year_count = count;
  return true;
}

bool parse_range(const char* value, bool times, double* a, double* b) {
  std::size_t n;
  const char* right;
  if (!split_range(value, times, &n, &right)) return false;
  auto take = [times](const char* t, std::size_t len, double* out) {
    return times ? iso_seconds(t, len, out) : whole_number(t, len, out);
  };
  // n excludes the colon; the right part runs to the end of the value.
  return take(value, n, a) && take(right, std::strlen(right), b);
}

}  // namespace

UsageError parse_picture_request(const char* value, PictureRequest* out) {
  // The first colon ends the kind, so the file name may hold colons of its own.
  const char* colon = std::strchr(value, ':');
  if (!colon) return {"picture needs KIND:FILE (section, series or trumpet):", value};
  std::size_t n = static_cast<std::size_t>(colon - value);
  bool known = false;
  for (const KindName& k : kKinds) {
    // Lengths must be equal, so "sec" or "sections" does not match.
    if (std::strlen(k.name) == n && !std::strncmp(value, k.name, n)) {
      out->kind = k.kind;
      known = true;
    }
  }
  if (!known) return {"unknown picture kind (section, series or trumpet):", value};
  const char* file = colon + 1;
  if (!*file) return {"empty file name in", value};
  if (std::strlen(file) > kPictureNameMax) return {"file name too long in", value};
  const char* base = output_base_name(file);
  // The extension follows the last dot of the base name; without a dot, no format matches.
  const char* dot = std::strrchr(base, '.');
  bool format_known = false;
  for (const FormatName& f : kFormats) {
    if (dot && same_ignoring_case(dot + 1, f.extension)) {
      out->format = f.format;
      format_known = true;
    }
  }
  if (!format_known) return {"picture file needs the extension .png, .svg or .pdf:", value};
  std::snprintf(out->name, sizeof out->name, "%s", file);
  return {};
}

UsageError parse_figure_option(FigureOption option, const char* value, FigureControls* f) {
  switch (option) {
    case FigureOption::kSize: {
      int w = 0, h = 0, used = 0;
      // Checking value[used] refuses trailing text such as "800x600px".
      if (std::sscanf(value, "%dx%d%n", &w, &h, &used) != 2 || value[used] != '\0' ||
          w < kSizeMin || h < kSizeMin || w > kPlotSizeMax || h > kPlotSizeMax)
        return {"plot size needs WIDTHxHEIGHT, each 100 to 10000:", value};
      f->width = w;
      f->height = h;
      return {};
    }
    case FigureOption::kTitle:
      if (std::strlen(value) > kPlotTitleMax)
        return {"plot title longer than 200 characters:", value};
      std::snprintf(f->title, sizeof f->title, "%s", value);
      return {};
    case FigureOption::kColourRange:
      // Equal bounds are refused too; whole_number has already refused anything not finite.
      if (!parse_range(value, false, &f->colour_min, &f->colour_max) ||
          !(f->colour_min < f->colour_max))
        return {"colour range needs MIN:MAX in degrees C, MIN below MAX:", value};
      return {};
    case FigureOption::kDepthRange:
      if (!parse_range(value, false, &f->depth_top, &f->depth_bottom) ||
          !(f->depth_top < f->depth_bottom))
        return {"depth range needs TOP:BOTTOM in metres, TOP above BOTTOM:", value};
      return {};
    case FigureOption::kTimeRange:
      // FROM must be strictly earlier than TO.
      if (!parse_range(value, true, &f->time_from, &f->time_to) || !(f->time_from < f->time_to))
        return {"time range needs FROM:TO as ISO dates (YYYY-MM-DD[THH:MM]), FROM first:", value};
      return {};
    case FigureOption::kTrumpetYears:
      if (!parse_years(value, f))
        return {"trumpet years need YEAR[,YEAR]..., each once, at most 10:", value};
      return {};
  }
  // Reached only for a value outside the enum's listed options.
  return {"unknown figure option", value};
}

}  // namespace depthseries
