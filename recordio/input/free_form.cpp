// Free-form reading of one double: finding the value across records, its
// kind, number tokens, repeat counts, and the entry points for channels and
// internal records.
#include "recordio/input/free_form.h"

#include <cstdint>

#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"
#include "recordio/input/decimal_fast.h"
#include "recordio/input/input.h"
#include "recordio/input/number_grammar.h"
#include "recordio/input/number_scan.h"

namespace depthseries {

using depthseries::is_digit;
using depthseries::is_exponent_letter;

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_logical_letter(char c) { return c == 'T' || c == 't' || c == 'F' || c == 'f'; }

// Characters that end a number token.
bool ends_number(char c) {
  return c == ' ' || c == '\t' || c == ',' || c == '/' || c == ')' || c == '*';
}

std::size_t number_end(const char* t, std::size_t n, std::size_t i) {
  while (i < n && !ends_number(t[i])) ++i;
  return i;
}

std::size_t skip_blanks(const char* t, std::size_t n, std::size_t i) {
  while (i < n && is_blank(t[i])) ++i;
  return i;
}

// No digit is gathered: a form is only checked.
struct NoDigits {
  void mantissa_digit(unsigned, bool) {}
  void exponent_digit(unsigned) {}
};

// The second number of a pair: [sign] digits [. digits] [letter [sign] digits].
// Only its form is checked; it is never converted. Narrower than the grammar:
// a digit before any point, and an exponent only after a letter (a sign there
// ends the number instead).
bool pair_second_number(const char* t, std::size_t n, std::size_t* i) {
  NumberParts s;
  NoDigits none;
  scan_number(t + *i, t + n, &s, none);
  if (s.mantissa_first == s.mantissa_end || s.mantissa_first == s.point) return false;
  const char* end = s.end;
  if (s.letter == nullptr) {
    end = s.mantissa_end;
  } else if (s.exponent_first == s.end) {
    return false;
  }
  *i = static_cast<std::size_t>(end - t);
  return true;
}

// A parenthesised pair (a, b) starting after its '(': the item gets a.
int read_pair(const char* t, std::size_t n, std::size_t i, double* item) {
  i = skip_blanks(t, n, i);
  std::size_t a = i;
  std::size_t a_end = number_end(t, n, i);
  if (!number_token_valid(t + a, a_end - a)) return kCondListSyntax;
  i = skip_blanks(t, n, a_end);
  if (i >= n || t[i] != ',') return kCondListSyntax;
  i = skip_blanks(t, n, i + 1);
  if (!pair_second_number(t, n, &i)) return kCondListSyntax;
  i = skip_blanks(t, n, i);
  if (i >= n || t[i] != ')') return kCondListSyntax;
  double v;
  if (decimal_to_double(t + a, a_end - a, &v) != DecimalResult::kOk) return kCondInputConversion;
  *item = v;
  return kCondOk;
}

// A quoted text, from after its opening quote: it can never be a double, but
// from a channel it is read to its closing quote first, over further records.
int read_quoted(RecordSource* source, const char* t, std::size_t n, std::size_t i, char quote) {
  for (;;) {
    for (; i < n; ++i) {
      if (t[i] == quote) return kCondInputConversion;
    }
    if (source->single) return kCondListSyntax;
    int status = source->next(source->context, &t, &n);
    if (status != kStatusOk) return status;
    i = 0;
  }
}

// The value whose first character stands at t[i] (never a blank).
int read_value(RecordSource* source, const char* t, std::size_t n, std::size_t i, bool after_repeat,
               double* item) {
  char c = t[i];
  if (c == ',' || c == '/') return kCondOk;
  if (is_logical_letter(c) || (c == '.' && i + 1 < n && is_logical_letter(t[i + 1]))) {
    char letter = c == '.' ? t[i + 1] : c;
    *item = (letter == 'F' || letter == 'f') ? 0.0 : -1.0;
    return kCondOk;
  }
  if (c == '\'' || c == '"') return read_quoted(source, t, n, i + 1, c);
  if (c == '(') return read_pair(t, n, i + 1, item);
  if (c == ')') return kCondListSyntax;

  std::size_t end = number_end(t, n, i);
  if (!number_token_valid(t + i, end - i)) return kCondListSyntax;
  if (end < n && t[end] == '*') {
    // A repeat count; a second one straight after the first is no value.
    if (after_repeat) return kCondListSyntax;
    std::int32_t count = 0;
    if (convert_integer_field(t + i, end - i, static_cast<int>(end - i), &count) != 0) {
      return kCondInputConversion;
    }
    if (count < 1) return kCondListSyntax;
    std::size_t k = end + 1;
    if (k >= n || is_blank(t[k]) || t[k] == ',') return kCondOk;  // r null values
    return read_value(source, t, n, k, true, item);
  }
  double v;
  if (decimal_to_double(t + i, end - i, &v) != DecimalResult::kOk) return kCondInputConversion;
  *item = v;
  return kCondOk;
}

// The quick road for a record that holds a plain number: true with the same
// value the grammar gives, or false to leave the record to the grammar.
bool quick_number(const char* text, std::size_t length, double* item) {
  const char* end = text + length;
  const char* p = text;
  while (p < end && is_blank(*p)) ++p;
  if (p == end) return false;
  double v;
  const char* stop = decimal_fast(p, end, &v);
  if (stop == nullptr) return false;
  if (stop < end && !(ends_number(*stop) && *stop != '*')) return false;
  *item = v;
  return true;
}

}  // namespace

// The token rules are wider than the number grammar on purpose, so this is
// not the grammar's walk: a token of number characters that keeps them but
// is no number ("1+2+3", "1e5.3") is a conversion error (64), not a syntax
// error (59).
bool number_token_valid(const char* p, std::size_t n) {
  bool digit_since_mark = false;  // a digit since the start or the last sign
  bool sign_seen = false;
  int points = 0;
  int letters = 0;
  for (std::size_t i = 0; i < n; ++i) {
    char c = p[i];
    if (is_digit(c)) {
      digit_since_mark = true;
    } else if (c == '+' || c == '-') {
      if (sign_seen && !digit_since_mark) return false;
      sign_seen = true;
      digit_since_mark = false;
    } else if (c == '.') {
      if (++points > 1) return false;
    } else if (is_exponent_letter(c)) {
      if (++letters > 1 || !digit_since_mark) return false;
    } else {
      return false;
    }
  }
  return digit_since_mark;
}

int scan_free_form(RecordSource* source, double* item) {
  const char* t;
  std::size_t n;
  int status = source->next(source->context, &t, &n);
  if (status != kStatusOk) return status;
  std::size_t i = skip_blanks(t, n, 0);
  while (i >= n) {
    // Empty and blank records before the value are passed over.
    status = source->next(source->context, &t, &n);
    if (status != kStatusOk) return status;
    i = skip_blanks(t, n, 0);
  }
  return read_value(source, t, n, i, false, item);
}

int convert_free_form_full(const char* text, std::size_t length, double* item) {
  InternalRecord record{text, length, false};
  RecordSource source = internal_source(&record);
  int status = scan_free_form(&source, item);
  return status == kStatusEof ? kCondEndOfFile : status;
}

int convert_free_form(const char* text, std::size_t length, double* item) {
  if (quick_number(text, length, item)) return kCondOk;
  return convert_free_form_full(text, length, item);
}

void read_free_form_internal(const char* text, std::size_t length, double* item) {
  int status = convert_free_form(text, length, item);
  if (status != kCondOk) {
    raise_severe(status, kUnitInternal, kNameInternalFreeForm, 0);
  }
}

void read_free_form(int unit, double* item) {
  Channel* ch = begin_statement(unit);
  RecordSource source = channel_source(ch);
  int status = scan_free_form(&source, item);
  if (status == kStatusEof) fail_statement(ch, kCondEndOfFile);
  if (status != kCondOk) fail_statement(ch, status);
  end_statement(ch);
}

}  // namespace depthseries
