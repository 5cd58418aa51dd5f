// Writing CSV product files through the record channels: LF line ends, each
// line one write, so every line made before a failure is in its file.
#pragma once

#include <cstddef>

namespace depthseries {

// The name that stands for standard output.
constexpr const char* kStandardOutputName = "-";

// Connects unit to the file `name` ("-": standard output).
void csv_open(int unit, const char* name);

// Writes one line (without its line end) and LF. A refused write ends the
// run with the channel's diagnostic.
void csv_line(int unit, const char* text, std::size_t n);

// A line being built: fields joined by commas.
struct CsvLine {
  char text[512];
  std::size_t length;
};

void csv_clear(CsvLine* line);
void csv_text(CsvLine* line, const char* text);
void csv_real(CsvLine* line, double v);
void csv_integer(CsvLine* line, long long v);
void csv_time(CsvLine* line, int year, int day, int hour, int minute);

}  // namespace depthseries
