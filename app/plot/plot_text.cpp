#include "app/plot/plot_text.h"

#include <cstring>

namespace depthseries {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character at s (RFC 3629: no overlong
// form, no surrogate, nothing past U+10FFFF), or 0 where there is none.
std::size_t character_length(const unsigned char* s) {
  unsigned char c = s[0];
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return continuation(s[1]) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    unsigned char low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
    return s[1] >= low && s[1] <= high && continuation(s[2]) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    unsigned char low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
    return s[1] >= low && s[1] <= high && continuation(s[2]) && continuation(s[3]) ? 4 : 0;
  }
  return 0;
}

}  // namespace

void canvas_escape(const char* text, char* out, std::size_t cap) {
  if (cap == 0) return;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  std::size_t n = 0;
  while (*s) {
    // A NUL ends the text before any continuation byte is looked past it.
    std::size_t length = character_length(s);
    const char* put = reinterpret_cast<const char*>(s);
    std::size_t put_length = length;
    if (length == 0) {
      put = kReplacement;
      put_length = sizeof kReplacement - 1;
      length = 1;
    } else if (*s == '#') {
      put = "##";
      put_length = 2;
    }
    if (n + put_length >= cap) break;
    std::memcpy(out + n, put, put_length);
    n += put_length;
    s += length;
  }
  out[n] = '\0';
}

}  // namespace depthseries
