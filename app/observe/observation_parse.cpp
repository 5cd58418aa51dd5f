/*
 * Parses observation CSV text into one series per sensor depth, with temperatures in kelvin.
 * Reader hands out non-blank lines with their place in the file, and split cuts them at commas.
 * parse_observations picks the GTN-P reader or the tidy reader by the first line. Both readers
 * stop at the first bad field and return its line and 1-based field. The series end sorted
 * shallowest first.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string_view>

#include "app/observe/observations.h"

namespace depthseries {

namespace {

constexpr double kMissing = -999.0;  // GTN-P's mark of a missing value
constexpr double kZeroCelsiusK = 273.15;

// A field without its surrounding blanks (and a line's CR).
std::string_view trimmed(std::string_view f) {
  while (!f.empty() && (f.front() == ' ' || f.front() == '\t')) f.remove_prefix(1);
  // The CR is stripped so that files with CRLF line ends parse like LF ones.
  while (!f.empty() && (f.back() == ' ' || f.back() == '\t' || f.back() == '\r'))
    f.remove_suffix(1);
  return f;
}

// Always returns at least one field: an empty line gives one empty field, and "a," gives two.
std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    std::size_t comma = line.find(',');
    fields.push_back(trimmed(line.substr(0, comma)));
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

bool number(std::string_view f, double* v) {
  if (f.empty()) return false;
  auto r = std::from_chars(f.data(), f.data() + f.size(), *v);
  // The whole field must be a finite number: "12x", "nan" and "inf" fail, and so does "+1", as
  // from_chars takes no leading plus.
  return r.ec == std::errc() && r.ptr == f.data() + f.size() && std::isfinite(*v);
}

ObservationError error(long long line, int field, std::string why) {
  return {line, field, std::move(why)};
}

std::string text(std::string_view f) { return std::string(f); }

// A row's time, its first field.
ObservationError row_time(std::string_view f, long long line, std::int64_t* t) {
  if (!parse_iso_seconds(f.data(), f.size(), t))
    return error(line, 1, "not an ISO 8601 time: '" + text(f) + "'");
  return {};
}

bool shallower(const ObservedSeries& a, const ObservedSeries& b) { return a.depth_m < b.depth_m; }

class Reader {
 public:
  Reader(const char* text, std::size_t n) : rest_(text, n) {}
  // The next line that is not blank, with its number.
  bool next(std::string_view* line, long long* number) {
    while (!rest_.empty()) {
      std::size_t lf = rest_.find('\n');
      std::string_view l = rest_.substr(0, lf);
      rest_.remove_prefix(lf == std::string_view::npos ? rest_.size() : lf + 1);
      // Blank lines are counted too, so the number is the line's place in the file.
      ++line_;
      if (trimmed(l).empty()) continue;
      *line = l;
      *number = line_;
      return true;
    }
    return false;
  }

 private:
  std::string_view rest_;
  long long line_ = 0;
};

ObservationError gtnp_rows(Reader* reader, const std::vector<std::string_view>& header,
                           long long header_line, Observations* out) {
  // The first header field is the Date/Depth label, so each further field is one sensor.
  const int columns = static_cast<int>(header.size()) - 1;
  if (columns < 1) return error(header_line, 0, "no sensor depth in the header");
  out->series.resize(static_cast<std::size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    double d;
    // Column c is field c+2 in messages, because field 1 is the time.
    if (!number(header[static_cast<std::size_t>(c) + 1], &d) || d < 0)
      return error(
          header_line, c + 2,
          "not a depth in metres: '" + text(header[static_cast<std::size_t>(c) + 1]) + "'");
    for (int e = 0; e < c; ++e)
      if (out->series[static_cast<std::size_t>(e)].depth_m == d)
        return error(
            header_line, c + 2,
            "the depth " + text(header[static_cast<std::size_t>(c) + 1]) + " is given twice");
    out->series[static_cast<std::size_t>(c)].depth_m = d;
  }
  std::string_view line;
  long long number_of_line;
  std::int64_t last = 0;
  long long last_line = 0;
  while (reader->next(&line, &number_of_line)) {
    std::vector<std::string_view> f = split(line);
    if (static_cast<int>(f.size()) != columns + 1)
      return error(
          number_of_line, 0,
          std::to_string(f.size()) + " fields where the header has " + std::to_string(columns + 1));
    std::int64_t t;
    if (ObservationError e = row_time(f[0], number_of_line, &t)) return e;
    // Times must strictly increase here: one row holds every sensor, so a repeated time would give
    // each series two values at one time.
    if (last_line && t <= last)
      return error(number_of_line, 1,
                   "the time " + text(f[0]) + " is not after the time of line " +
                       std::to_string(last_line) + ": rows must be sorted by time");
    last = t;
    last_line = number_of_line;
    for (int c = 0; c < columns; ++c) {
      std::string_view v = f[static_cast<std::size_t>(c) + 1];
      double celsius;
      // An empty value fails here; only the tidy form takes an empty field as missing.
      if (!number(v, &celsius))
        return error(number_of_line, c + 2, "not a temperature in degrees C: '" + text(v) + "'");
      ObservedSeries& s = out->series[static_cast<std::size_t>(c)];
      s.seconds.push_back(t);
      // Only a value equal to -999 is missing; any other number is shifted by 273.15, so 20
      // becomes 293.15.
      s.kelvin.push_back(celsius == kMissing ? NAN : celsius + kZeroCelsiusK);
    }
  }
  return {};
}

ObservationError tidy_rows(Reader* reader, bool kelvin, Observations* out) {
  std::map<double, std::size_t> index;  // depth to series
  std::vector<ObservedSeries> series;
  std::string_view line;
  long long number_of_line;
  std::int64_t last = 0;
  long long last_line = 0;
  while (reader->next(&line, &number_of_line)) {
    std::vector<std::string_view> f = split(line);
    if (f.size() != 3)
      return error(number_of_line, 0, std::to_string(f.size()) + " fields where the header has 3");
    std::int64_t t;
    if (ObservationError e = row_time(f[0], number_of_line, &t)) return e;
    // Equal times pass because each row holds one depth; the check against the series' last time
    // below refuses a depth given twice at one time.
    if (last_line && t < last)
      return error(number_of_line, 1,
                   "the time " + text(f[0]) + " is before the time of line " +
                       std::to_string(last_line) + ": rows must be sorted by time");
    last = t;
    last_line = number_of_line;
    double depth;
    if (!number(f[1], &depth) || depth < 0)
      return error(number_of_line, 2, "not a depth in metres: '" + text(f[1]) + "'");
    double value = NAN;
    // An empty temperature is a missing one, as is GTN-P's -999 in degrees C.
    if (!f[2].empty()) {
      // A kelvin value must be positive, while degrees C take any finite number.
      if (!number(f[2], &value) || (kelvin && value <= 0))
        return error(number_of_line, 3,
                     std::string("not a temperature in ") + (kelvin ? "kelvin" : "degrees C") +
                         ": '" + text(f[2]) + "'");
      if (!kelvin) value = value == kMissing ? NAN : value + kZeroCelsiusK;
    }
    // Depths are keyed by their exact value, so "1" and "1.0" share a series while 1 and 1.0001 do
    // not.
    auto [it, added] = index.emplace(depth, series.size());
    if (added) series.push_back({depth, {}, {}});
    ObservedSeries& s = series[it->second];
    // As times never decrease, a duplicate for this depth can only match its last time, so
    // comparing with back() is enough.
    if (!s.seconds.empty() && s.seconds.back() == t)
      return error(number_of_line, 1,
                   "the depth " + text(f[1]) + " already has a value at " + text(f[0]));
    s.seconds.push_back(t);
    s.kelvin.push_back(value);
  }
  // series is in order of first appearance; the depths are distinct, so sorting gives one fixed
  // order.
  std::sort(series.begin(), series.end(), shallower);
  out->series = std::move(series);
  return {};
}

}  // namespace

ObservationError parse_observations(const char* text_bytes, std::size_t n, Observations* out) {
  out->series.clear();
  Reader reader(text_bytes, n);
  std::string_view line;
  long long number_of_line;
  if (!reader.next(&line, &number_of_line)) return error(0, 0, "the file holds no header line");
  // A UTF-8 byte order mark, as spreadsheets write one.
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  std::vector<std::string_view> header = split(line);
  // header has at least one field, since split always returns one.
  if (header[0] == "Date/Depth") {
    ObservationError e = gtnp_rows(&reader, header, number_of_line, out);
    // A GTN-P file lists its sensors as its columns: shallowest first here too.
    std::sort(out->series.begin(), out->series.end(), shallower);
    return e;
  }
  if (header.size() == 3 && header[0] == "time" && header[1] == "depth_m" &&
      (header[2] == "temperature_C" || header[2] == "temperature_K"))
    return tidy_rows(&reader, header[2] == "temperature_K", out);
  return error(number_of_line, 0,
               "not a GTN-P header (Date/Depth,<depth>,...) nor a tidy one "
               "(time,depth_m,temperature_C or temperature_K)");
}

std::string describe_observation_error(const char* path, const ObservationError& e) {
  std::string line = path;
  if (e.line > 0) line += ", line " + std::to_string(e.line);
  if (e.field > 0) line += ", field " + std::to_string(e.field);
  return line + ": " + e.why;
}

}  // namespace depthseries
