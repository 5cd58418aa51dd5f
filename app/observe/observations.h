// Borehole temperatures as the comparison with the model takes them: one
// series a sensor depth, times in seconds since 1970-01-01 00:00 UTC,
// temperatures in kelvin (NaN where the file has none). Read from a GTN-P
// CSV ("Date/Depth,<depth>,..." in metres, °C, -999 missing) or a tidy CSV
// (time,depth_m,temperature_C or temperature_K), plain or compressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace depthseries {

struct ObservedSeries {
  double depth_m;
  std::vector<std::int64_t> seconds;  // never decreasing
  std::vector<double> kelvin;
};

struct Observations {
  std::vector<ObservedSeries> series;  // by depth, shallowest first
};

// A file that cannot be taken, as a value: the line (0: the file as a whole),
// the field (1-based; 0: the line as a whole) and why.
struct ObservationError {
  long long line = 0;
  int field = 0;
  std::string why;
  explicit operator bool() const { return !why.empty(); }
};

// Seconds since 1970-01-01 00:00 UTC of an ISO 8601 date or date and time
// ("2001-02-03", "2001-02-03T04:05", "2001-02-03 04:05:06", with "Z" or an
// offset "+01:00", "-0330", "+01"); a time without either is UTC.
bool parse_iso_seconds(const char* text, std::size_t n, std::int64_t* seconds);

// The observations in `text` (the whole file, decompressed).
ObservationError parse_observations(const char* text, std::size_t n, Observations* out);

// The whole file's bytes, decompressed when it starts with a compressed
// format's signature this build reads.
ObservationError read_observation_bytes(const char* path, std::string* bytes);

// The one line that ends the run: "FILE, line L, field F: why".
std::string describe_observation_error(const char* path, const ObservationError& e);

}  // namespace depthseries
