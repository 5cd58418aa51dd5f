#include "app/permafrost/product_csv.h"

#include <cstdio>
#include <cstring>

#include "app/output/csv_fields.h"
#include "recordio/channel/channel.h"

namespace depthseries {

namespace {

// The console output device of the channel layer: standard output.
constexpr char kStandardOutputDevice[] = "CONOUT$";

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

void csv_open(int unit, const char* name) {
  if (std::strcmp(name, kStandardOutputName) == 0)
    open_channel(unit, kStandardOutputDevice, sizeof kStandardOutputDevice - 1, "unknown",
                 OpenUse::kOutput);
  else
    open_channel(unit, name, std::strlen(name), "unknown", OpenUse::kOutput);
}

void csv_line(int unit, const char* text, std::size_t n) {
  Channel* ch = begin_statement(unit);
  int cond = record_put(ch, 1, text, n);
  if (cond == 0) cond = record_put(ch, n + 1, "\n", 1);
  if (cond == 0) {
    // The line end is in the record: no CR LF after it.
    hold_line_end(ch);
    cond = write_record(ch);
  }
  if (cond != 0) fail_statement(ch, cond);
  end_statement(ch);
}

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

}  // namespace depthseries
