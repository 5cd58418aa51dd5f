/*
 * Writes CSV field texts into buffers the caller provides and returns their lengths.
 */
#include "app/output/csv_fields.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace depthseries {

std::size_t format_shortest_real(char* out, double v) {
  if (std::isnan(v)) {
    // The copy includes the NUL, but the returned length does not.
    std::memcpy(out, "nan", 4);
    return 3;
  }
  // to_chars without a precision gives the shortest text that round-trips.
  auto r = std::to_chars(out, out + kCsvRealMax - 1, v);
  *r.ptr = '\0';
  return static_cast<std::size_t>(r.ptr - out);
}

std::size_t format_csv_text(char* out, const char* text, std::size_t n) {
  bool quote = false;
  for (std::size_t i = 0; i < n; ++i)
    if (text[i] == ',' || text[i] == '"' || text[i] == '\r' || text[i] == '\n') quote = true;
  // Example: a,b becomes "a,b", and say "hi" becomes "say ""hi""". The length is n plus 2, plus
  // one for each quote.
  if (!quote) {
    std::memcpy(out, text, n);
    return n;
  }
  std::size_t k = 0;
  out[k++] = '"';
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] == '"') out[k++] = '"';
    out[k++] = text[i];
  }
  out[k++] = '"';
  return k;
}

}  // namespace depthseries
