// Input field editing: text and integer fields by layout, free-form reading of
// a double, and the decimal conversion under both.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recordio/common/layout.h"

namespace depthseries {

enum class ItemKind : std::uint8_t { kText, kInteger, kReal };

struct InItem {
  ItemKind kind;
  char* text;  // ItemKind::kText: the variable, `length` characters
  int length;
  std::int32_t* integer;  // ItemKind::kInteger
  double* real;           // ItemKind::kReal
};

constexpr InItem in_text(char* t, int n) { return {ItemKind::kText, t, n, nullptr, nullptr}; }
constexpr InItem in_integer(std::int32_t* p) {
  return {ItemKind::kInteger, nullptr, 0, p, nullptr};
}
constexpr InItem in_real(double* p) { return {ItemKind::kReal, nullptr, 0, nullptr, p}; }

// Formatted read of one item from the next record of `unit`. With capture the
// status is returned (0, -1, or a message number) and the run goes on; without
// it every failure ends the run and 0 is returned.
int read_with_layout(int unit, const RecordLayout& layout, InItem item, bool capture);
// The same on a channel a statement has just begun (begin_statement or
// begin_own_statement); the statement ends here.
struct Channel;
int read_with_layout_on(Channel* ch, const RecordLayout& layout, InItem item, bool capture);
// The same from an internal record (unit -5, "Internal Formatted Read").
void read_with_layout_internal(const char* text, std::size_t length, const RecordLayout& layout,
                               InItem item);

// Free-form read of one double from `unit` (may read further records).
void read_free_form(int unit, double* item);
// The same from an internal record (unit -5, "Internal List-Directed Read").
void read_free_form_internal(const char* text, std::size_t length, double* item);

// Building blocks that report instead of ending the run (0 or a message
// number), for callers that convert many fields.
// A text field (A) of a whole record into a text of n characters: the
// record's first n characters, blank-filled past its end. Never fails.
void convert_text_field(const char* record, std::size_t length, char* out, int n);
// An integer field of width w taken from text (blank-filled past length).
int convert_integer_field(const char* text, std::size_t length, int w, std::int32_t* out);
// Free-form value of an internal record: 0 (item set or left unchanged) or a
// message number (24, 59, 64).
int convert_free_form(const char* text, std::size_t length, double* item);

enum class DecimalResult { kOk = 0, kMalformed = 1, kTooLarge = 2 };
// Converts a number token (optional sign, mantissa, optional exponent) to the
// nearest double, ties to even. Underflow gives a signed zero or subnormal.
DecimalResult decimal_to_double(const char* text, std::size_t length, double* out);

}  // namespace depthseries
