// Free-form reading of any bytes as an internal record, and the decimal
// conversion under it.
//
// Checks, besides the sanitizers:
// - the quick road of convert_free_form gives what the full grammar gives,
//   status and value bit for bit, and a failed read leaves the item alone;
// - decimal_to_double (and its full road) agrees with the C library's
//   correctly rounded strtod on every text of number shape, and calls every
//   other text malformed;
// - the same bytes split at line feeds read as records of a channel-like
//   source end in a known status.
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "recordio/common/conditions.h"
#include "recordio/input/decimal_fast.h"
#include "recordio/input/free_form.h"
#include "recordio/input/input.h"
#include "recordio/input/record_source.h"

using namespace depthseries;

namespace {

constexpr double UNTOUCHED = 12345.678;

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) {
  char l = static_cast<char>(c | 0x20);
  return l == 'e' || l == 'd' || l == 'q';
}

// The number shape of decimal_to_double: [sign] mantissa (digits, at most one
// point, one digit at least) [(letter [sign] | sign) digits*]. Gives the text
// in the C library's spelling, or false for any other text.
bool c_spelling(const char* t, std::size_t n, std::string* out) {
  std::size_t i = 0;
  out->clear();
  if (i < n && (t[i] == '+' || t[i] == '-')) out->push_back(t[i++]);
  bool digit = false, point = false;
  for (; i < n; ++i) {
    if (is_digit(t[i])) {
      digit = true;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    out->push_back(t[i]);
  }
  if (!digit) return false;
  if (i == n) return true;
  if (!is_letter(t[i]) && t[i] != '+' && t[i] != '-') return false;
  char sign = '+';
  if (is_letter(t[i])) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) sign = t[i++];
  } else {
    sign = t[i++];
  }
  std::string digits;
  for (; i < n && is_digit(t[i]); ++i) digits.push_back(t[i]);
  if (i != n) return false;
  if (digits.empty()) digits = "0";
  out->push_back('e');
  out->push_back(sign);
  *out += digits;
  return true;
}

void check_decimal(const char* t, std::size_t n) {
  double fast = UNTOUCHED, full = UNTOUCHED;
  DecimalResult r = decimal_to_double(t, n, &fast);
  DecimalResult rf = decimal_to_double_full(t, n, &full);
  FUZZ_CHECK(r == rf, "decimal_to_double %d, full road %d", static_cast<int>(r),
             static_cast<int>(rf));
  if (r == DecimalResult::kOk) FUZZ_CHECK(bits(fast) == bits(full), "%a vs %a", fast, full);

  std::string c;
  if (!c_spelling(t, n, &c)) {
    FUZZ_CHECK(r == DecimalResult::kMalformed, "text of no number shape gave %d",
               static_cast<int>(r));
    return;
  }
  errno = 0;
  double ref = std::strtod(c.c_str(), nullptr);
  if (std::isinf(ref)) {
    FUZZ_CHECK(r == DecimalResult::kTooLarge, "'%s' overflows, got %d (%a)", c.c_str(),
               static_cast<int>(r), fast);
  } else {
    FUZZ_CHECK(r == DecimalResult::kOk, "'%s' gave %d", c.c_str(), static_cast<int>(r));
    FUZZ_CHECK(bits(fast) == bits(ref), "'%s': %a, nearest %a", c.c_str(), fast, ref);
  }
}

// Records separated by line feeds, as a channel would deliver them.
struct Lines {
  const char* data;
  std::size_t size, pos;
};

int next_line(void* context, const char** text, std::size_t* length) {
  Lines* l = static_cast<Lines*>(context);
  if (l->pos >= l->size) return kStatusEof;
  const char* start = l->data + l->pos;
  const void* lf = std::memchr(start, '\n', l->size - l->pos);
  std::size_t n =
      lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : l->size - l->pos;
  l->pos += n + 1;
  *text = start;
  *length = n;
  return kStatusOk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy: a read past the record is a heap overflow.
  std::vector<char> copy(data, data + size);
  const char* t = size > 0 ? copy.data() : "";

  double quick = UNTOUCHED, full = UNTOUCHED;
  int s = convert_free_form(t, size, &quick);
  int sf = convert_free_form_full(t, size, &full);
  FUZZ_CHECK(s == sf, "quick road %d, grammar %d", s, sf);
  FUZZ_CHECK(s == 0 || s == kCondEndOfFile || s == kCondListSyntax || s == kCondInputConversion,
             "status %d", s);
  FUZZ_CHECK(bits(quick) == bits(full), "%a vs %a", quick, full);
  if (s != 0) FUZZ_CHECK(bits(quick) == bits(UNTOUCHED), "failed read set %a", quick);

  check_decimal(t, size);

  Lines lines{t, size, 0};
  RecordSource source{next_line, &lines, false};
  double item = UNTOUCHED;
  int sl = scan_free_form(&source, &item);
  FUZZ_CHECK(sl == 0 || sl == kStatusEof || sl == kCondListSyntax || sl == kCondInputConversion,
             "status %d over records", sl);
  return 0;
}
