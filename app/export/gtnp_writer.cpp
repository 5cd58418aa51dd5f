/*
 * Builds GTN-P lines in a caller's buffer: a header of depths and, per time step, a timestamp with
 * a seconds field and each depth's temperature converted from kelvin to Celsius.
 */
#include "app/export/gtnp_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/export/csv_fields.h"

namespace depthseries {

namespace {

constexpr double kKelvinAtZeroCelsius = 273.15;

}  // namespace

std::size_t gtnp_header(char* out, const double* depths, int count) {
  std::size_t n = 0;
  std::memcpy(out, "Date/Depth", 10);
  n += 10;
  for (int k = 0; k < count; ++k) {
    out[n++] = ',';
    n += format_shortest_real(out + n, depths[k]);
  }
  out[n++] = '\n';
  return n;
}

std::size_t gtnp_row(char* out, const NodeRow& first, const DepthSample* samples, const bool* found,
                     int count) {
  char iso[kCsvTimeMax];
  format_iso_time(iso, first.year, first.day_of_year, first.hour, first.minute);
  // "YYYY-MM-DDTHH:MM" (a year of four digits in any time a profile holds).
  iso[10] = ' ';
  // The first 16 characters are the date and time to the minute; ":00" adds seconds, giving 19
  // characters.
  std::size_t n = static_cast<std::size_t>(std::snprintf(out, 24, "%.16s:00", iso));
  for (int k = 0; k < count; ++k) {
    // A depth not found becomes NaN, which is written as -999 below.
    double celsius = found[k] ? samples[k].grtemp - kKelvinAtZeroCelsius : std::nan("");
    int w = std::isfinite(celsius) ? std::snprintf(out + n, 17, ",%.3f", celsius)
                                   : std::snprintf(out + n, 17, ",-999");
    // No "-0.000": a reading of nought has no sign.
    if (w == 7 && !std::strncmp(out + n, ",-0.000", 7)) {
      std::memcpy(out + n, ",0.000", 6);
      w = 6;
    }
    n += static_cast<std::size_t>(w);
  }
  out[n++] = '\n';
  return n;
}

}  // namespace depthseries
