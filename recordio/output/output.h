// Output field editing: walking a record layout over a list of values, and
// the field editors that give each value the exact characters of its field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recordio/common/layout.h"

namespace depthseries {

enum class ValueKind : std::uint8_t { kInteger, kReal, kText };

struct OutValue {
  ValueKind kind;
  std::int32_t integer;
  double real;
  const char* text;
  int length;
};

constexpr OutValue out_integer(std::int32_t v) { return {ValueKind::kInteger, v, 0.0, nullptr, 0}; }
constexpr OutValue out_real(double v) { return {ValueKind::kReal, 0, v, nullptr, 0}; }
constexpr OutValue out_text(const char* t, int n) { return {ValueKind::kText, 0, 0.0, t, n}; }

// One formatted output statement on `unit`. Failures end the run.
void write_formatted(int unit, const RecordLayout& layout, const OutValue* values, int count);
// One free-form output statement of a single text value: one record, a blank
// and the text.
void write_free_form(int unit, const char* text, int length);

// Field editors: each writes exactly w characters to out (edit_text with the
// value's own length as w for A) and returns w.
int edit_integer(std::int32_t value, int w, char* out);
int edit_fixed(double value, int w, int d, char* out);
int edit_exponent(double value, int w, int d, char* out);
int edit_text(const char* value, int length, int w, char* out);

}  // namespace depthseries
