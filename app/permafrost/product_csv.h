// The lines of the CSV product files: fields joined by commas, LF line ends,
// written through the product's output file.
#pragma once

#include <cstddef>

#include "app/output/output_file.h"

namespace depthseries {

// The name that stands for standard output.
constexpr const char* kStandardOutputName = "-";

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

// Writes the line and its LF.
[[nodiscard]] OutputProblem csv_put_line(OutputFile* file, const CsvLine& line);

}  // namespace depthseries
