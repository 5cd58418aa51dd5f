#include "app/depth_text.h"

#include "recordio/input/input.h"

namespace depthseries {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

std::size_t digits(const char* t, std::size_t i, std::size_t n) {
  while (i < n && digit(t[i])) ++i;
  return i;
}

}  // namespace

bool parse_depth_text(const char* t, std::size_t n, double* depth) {
  // [sign] (digits [. digits] | . digits) [(e|E|d|D) [sign] digits]
  std::size_t i = 0;
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t whole = digits(t, i, n);
  bool mantissa = whole > i;
  i = whole;
  if (i < n && t[i] == '.') {
    std::size_t frac = digits(t, i + 1, n);
    mantissa = mantissa || frac > i + 1;
    i = frac;
  }
  if (!mantissa) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exp = digits(t, i, n);
    if (exp == i) return false;
    i = exp;
  }
  if (i != n) return false;
  // The console's own conversion: the same text typed at the prompt gives the
  // same double, and an out-of-range one is refused.
  return convert_free_form(t, n, depth) == 0;
}

}  // namespace depthseries
