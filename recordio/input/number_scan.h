// The one walk over the number grammar
//   [sign] digits [. digits] [(E|D|Q [sign] | sign) digits]
// shared by both decimal conversions, the second number of a free-form pair
// and the profile row accelerator. Every part is optional to the walk: it
// says where each part lies and hands every digit to its caller's sink, so
// the value is gathered in the same pass; what a caller requires of the parts
// (a mantissa digit, a letter before an exponent, digits after an exponent
// sign, a digit count) it checks on the parts afterwards.
#pragma once

#include "recordio/input/number_grammar.h"

namespace depthseries {

struct NumberParts {
  const char* sign;            // the mantissa's sign, or nullptr
  const char* mantissa_first;  // just after the sign
  const char* point;           // or nullptr
  const char* mantissa_end;
  const char* letter;          // the exponent letter, or nullptr
  const char* exponent_sign;   // or nullptr
  const char* exponent_first;  // the exponent digits: [exponent_first, end)
  const char* end;             // where the token stops
  bool negative() const { return sign != nullptr && *sign == '-'; }
  long mantissa_digits() const {
    return static_cast<long>(mantissa_end - mantissa_first) - (point != nullptr ? 1 : 0);
  }
};

// Walks from p, never reading at or past end. The sink has
//   void mantissa_digit(unsigned d, bool after_point);
//   void exponent_digit(unsigned d);
template <class Sink>
[[gnu::always_inline]] inline void scan_number(const char* p, const char* end, NumberParts* s,
                                               Sink& sink) {
  s->sign = nullptr;
  if (p < end && is_sign(*p)) s->sign = p++;
  s->mantissa_first = p;
  unsigned d;
  while (p < end && (d = digit_value(*p)) < 10) {
    sink.mantissa_digit(d, false);
    ++p;
  }
  s->point = nullptr;
  if (p < end && *p == '.') {
    s->point = p++;
    while (p < end && (d = digit_value(*p)) < 10) {
      sink.mantissa_digit(d, true);
      ++p;
    }
  }
  s->mantissa_end = p;
  s->letter = nullptr;
  s->exponent_sign = nullptr;
  s->exponent_first = p;
  if (p < end) {
    if (is_sign(*p)) {
      s->exponent_sign = p++;
    } else if (is_exponent_letter(*p)) {
      s->letter = p++;
      if (p < end && is_sign(*p)) s->exponent_sign = p++;
    } else {
      s->end = p;
      return;
    }
    s->exponent_first = p;
    while (p < end && (d = digit_value(*p)) < 10) {
      sink.exponent_digit(d);
      ++p;
    }
  }
  s->end = p;
}

}  // namespace depthseries
