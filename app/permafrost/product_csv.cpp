#include "app/permafrost/product_csv.h"

#include <cstdio>
#include <cstring>

#include "app/output/csv_fields.h"

namespace depthseries {

namespace {

void append(CsvLine* line, const char* text, std::size_t n) {
  if (line->length > 0 && line->length < sizeof line->text) line->text[line->length++] = ',';
  // Fields are short (times, reals, small integers): the line never fills.
  // Byte by byte: gcc 12's link-time warnings take the clamp below for a
  // read past an empty field's one byte.
  std::size_t room = sizeof line->text - line->length;
  std::size_t i = 0;
  for (; i < n && i < room; ++i) line->text[line->length + i] = text[i];
  line->length += i;
}

}  // namespace

void csv_clear(CsvLine* line) { line->length = 0; }

void csv_text(CsvLine* line, const char* text) { append(line, text, std::strlen(text)); }

void csv_real(CsvLine* line, double v) {
  char field[kCsvRealMax];
  append(line, field, format_shortest_real(field, v));
}

void csv_integer(CsvLine* line, long long v) {
  char field[24];
  int n = std::snprintf(field, sizeof field, "%lld", v);
  append(line, field, n > 0 ? static_cast<std::size_t>(n) : 0);
}

void csv_time(CsvLine* line, int year, int day, int hour, int minute) {
  char field[kCsvTimeMax];
  append(line, field, format_iso_time(field, year, day, hour, minute));
}

OutputProblem csv_put_line(OutputFile* file, const CsvLine& line) {
  if (OutputProblem p = file->write(line.text, line.length)) return p;
  return file->write("\n", 1);
}

}  // namespace depthseries
