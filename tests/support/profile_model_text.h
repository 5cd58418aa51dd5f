// The stand-in ground model's whole file as text, for the tests that read it
// back in pieces or compressed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "tests/support/profile_model.h"

// The header and `steps` time steps of m, hours_per_step hours apart. With a
// filler (m's line end LF), each row carries filler(step, node) before its
// line end: text past the columns that count.
inline std::string model_text(ProfileModel* m, int steps, int hours_per_step,
                              const std::function<std::string(int, int)>& filler = nullptr) {
  std::string text;
  char line[1024];
  text.append(line, static_cast<std::size_t>(model_header(*m, line, sizeof line)));
  for (int s = 0; s < steps; ++s) {
    for (int i = 0; i < m->nodes; ++i) {
      int n = model_row(*m, i, line, sizeof line);
      if (filler) {
        text.append(line, static_cast<std::size_t>(n - 1));
        text += filler(s, i);
        text += '\n';
      } else {
        text.append(line, static_cast<std::size_t>(n));
      }
    }
    for (int h = 0; h < hours_per_step; ++h) model_next_hour(m);
  }
  return text;
}
