/*
 * Decodes a PNG file into packed RGB bytes with libpng's simplified API, and collects the text of
 * each SVG <text> element. Nested tags inside a text element are dropped, and numeric character
 * references become UTF-8.
 */
#include "tests/plot/picture_files.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

DecodedPng decode_png(const std::string& path) {
  DecodedPng out;
  png_image image;
  // The simplified API needs a zeroed png_image with its version set before the header read. On
  // failure, out is returned as default-constructed.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  // The format is set after the header read so that the finish step converts to 8-bit RGB.
  // PNG_IMAGE_SIZE reads this format, so the buffer is sized after it.
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  out.ok = png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
  return out;
}

namespace {

// Encodes c in one to three bytes. For example, 0xB0 becomes C2 B0.
void append_utf8(std::string* s, unsigned long c) {
  if (c < 0x80) {
    *s += static_cast<char>(c);
  } else if (c < 0x800) {
    *s += static_cast<char>(0xC0 | (c >> 6));
    *s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *s += static_cast<char>(0xE0 | (c >> 12));
    *s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::vector<std::string> svg_texts(const std::string& svg) {
  std::vector<std::string> texts;
  std::size_t at = 0;
  while ((at = svg.find("<text", at)) != std::string::npos) {
    std::size_t end = svg.find("</text>", at);
    if (end == std::string::npos) break;
    std::string text;
    bool in_tag = false;
    // Reading starts just past the '>' that closes the opening <text ...> tag.
    for (std::size_t i = svg.find('>', at) + 1; i < end; ++i) {
      char c = svg[i];
      if (c == '<') in_tag = true;
      if (in_tag) {
        if (c == '>') in_tag = false;
        continue;
      }
      // "&#x" is tested before "&#" because the hex form also matches the decimal prefix. Setting
      // i to the ';' makes the loop resume just after the reference.
      if (c == '&' && svg.compare(i, 3, "&#x") == 0) {
        std::size_t semi = svg.find(';', i);
        append_utf8(&text, std::strtoul(svg.substr(i + 3, semi - i - 3).c_str(), nullptr, 16));
        i = semi;
      } else if (c == '&' && svg.compare(i, 2, "&#") == 0) {
        std::size_t semi = svg.find(';', i);
        append_utf8(&text, std::strtoul(svg.substr(i + 2, semi - i - 2).c_str(), nullptr, 10));
        i = semi;
      } else {
        text += c;
      }
    }
    texts.push_back(text);
    // The next search starts from this closing tag.
    at = end;
  }
  return texts;
}
