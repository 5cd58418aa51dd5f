// The characters of the number grammar, shared by the token check of the
// free-form reader, the quick and the full decimal conversions and the
// profile row accelerator, so that they cannot drift apart.
#pragma once

namespace depthseries {

// 0 to 9 for a digit, 10 or more for any other character.
inline unsigned digit_value(char c) { return static_cast<unsigned char>(c) - unsigned{'0'}; }

inline bool is_digit(char c) { return digit_value(c) < 10; }

inline bool is_sign(char c) { return c == '+' || c == '-'; }

// E, D or Q in either case: the letters that start an exponent.
inline bool is_exponent_letter(char c) {
  char lower = static_cast<char>(c | 0x20);
  return lower == 'e' || lower == 'd' || lower == 'q';
}

}  // namespace depthseries
