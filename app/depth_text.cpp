#include "app/depth_text.h"

#include <cstring>

#include "recordio/input/input.h"
#include "recordio/input/number_scan.h"
#include "recordio/output/output.h"

namespace depthseries {

namespace {

// The walk hands every digit on; the value is the console's conversion's.
struct NoDigits {
  void mantissa_digit(unsigned, bool) {}
  void exponent_digit(unsigned) {}
};

// The most decimals a name takes: past that every double differs.
constexpr int kNameDecimalsMax = 17;

bool same_name(double a, double b, int decimals) {
  char x[64], y[64];
  int wx = edit_fixed(a, sizeof x - 1, decimals, x);
  int wy = edit_fixed(b, sizeof y - 1, decimals, y);
  return wx == wy && std::memcmp(x, y, static_cast<std::size_t>(wx)) == 0;
}

}  // namespace

bool parse_depth_text(const char* t, std::size_t n, double* depth) {
  // [sign] (digits [. digits] | . digits) [(e|E|d|D) [sign] digits]
  NumberParts parts;
  NoDigits sink;
  scan_number(t, t + n, &parts, sink);
  if (parts.end != t + n || parts.mantissa_digits() == 0) return false;
  bool exponent = parts.letter != nullptr || parts.exponent_sign != nullptr;
  if (exponent) {
    // A letter is required (5-1 is not a depth), and not Q, and digits after it.
    if (parts.letter == nullptr || (*parts.letter | 0x20) == 'q') return false;
    if (parts.exponent_first == parts.end) return false;
  }
  // The console's own conversion: the same text typed at the prompt gives the
  // same double, and an out-of-range one is refused.
  return convert_free_form(t, n, depth) == 0;
}

int depth_name_decimals(const double* depths, int count, int k) {
  // Until no other depth shares the name: two depths apart at one count of
  // decimals may round alike at the next (0.10049 and 0.10051).
  int decimals = 3;
  for (bool clash = true; clash && decimals < kNameDecimalsMax;) {
    clash = false;
    for (int j = 0; j < count && !clash; ++j)
      clash = j != k && depths[j] != depths[k] && same_name(depths[j], depths[k], decimals);
    if (clash) ++decimals;
  }
  return decimals;
}

}  // namespace depthseries
