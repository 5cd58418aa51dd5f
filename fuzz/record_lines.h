// The records a byte string holds by the line rules (LF or CR LF ends a
// line; a line of Ctrl-Z alone ends the data; a last line without its end is
// still a record): the slow, obvious reading the channel is checked against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct RecordLines {
  std::vector<std::string> text;
  std::vector<bool> unended;  // the record had no line end
};

inline RecordLines split_record_lines(const std::uint8_t* data, std::size_t size) {
  RecordLines r;
  std::size_t start = 0;
  while (start < size) {
    const void* lf = std::memchr(data + start, '\n', size - start);
    std::size_t end =
        lf ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - data) : size;
    std::string text(reinterpret_cast<const char*>(data + start), end - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text == "\x1A") break;
    r.text.push_back(text);
    r.unended.push_back(lf == nullptr);
    start = end + 1;
  }
  return r;
}
