// Reading the pictures back as a user's viewer would: PNG pixels through
// libpng, the texts of an SVG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedPng {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // row by row from the top, 3 bytes a pixel
  bool ok = false;
  int r(int x, int y) const { return rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
  int g(int x, int y) const { return rgb[(static_cast<std::size_t>(y) * width + x) * 3 + 1]; }
  int b(int x, int y) const { return rgb[(static_cast<std::size_t>(y) * width + x) * 3 + 2]; }
};

DecodedPng decode_png(const std::string& path);

// The text of every <text> element, character references decoded to UTF-8.
std::vector<std::string> svg_texts(const std::string& svg);
