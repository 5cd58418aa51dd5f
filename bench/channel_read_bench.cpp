// Speed of reading records through a channel: one statement (begin, read,
// end) per line of a generated file of profile-sized lines, as the depth pass
// does, against a plain memchr scan of the same bytes in memory.
//
// Usage: channel_read_bench [lines]   (default 2000000; the file goes to TMPDIR)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "recordio/channel.h"
#include "recordio/conditions.h"

namespace {

constexpr int UNIT = 5;
constexpr std::size_t LINE_LENGTH = 101;

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  long lines = argc > 1 ? std::atol(argv[1]) : 2000000;
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                     "/channel_read_bench.txt";
  std::string content;
  content.reserve(static_cast<std::size_t>(lines) * (LINE_LENGTH + 2));
  for (long i = 0; i < lines; ++i) {
    std::string line(LINE_LENGTH, ' ');
    std::snprintf(&line[0], LINE_LENGTH, " %4ld %3ld %2ld", 2000 + i % 20, i % 365, i % 24);
    line[std::strlen(line.c_str())] = ' ';
    content += line;
    content += "\r\n";
  }
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  } else {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }

  auto t0 = std::chrono::steady_clock::now();
  std::size_t scanned = 0;
  for (const char* p = content.data(); p < content.data() + content.size();) {
    const char* lf = static_cast<const char*>(
        std::memchr(p, '\n', static_cast<std::size_t>(content.data() + content.size() - p)));
    scanned += static_cast<std::size_t>(lf - p);
    p = lf + 1;
  }
  double scan_s = seconds_since(t0);

  open_channel(UNIT, path.data(), path.size(), "old");
  t0 = std::chrono::steady_clock::now();
  long records = 0;
  std::size_t bytes = 0;
  for (;;) {
    Channel* ch = begin_statement(UNIT);
    const char* text;
    std::size_t length;
    int status = read_record(ch, &text, &length);
    end_statement(ch);
    if (status != STATUS_OK) break;
    ++records;
    bytes += length;
  }
  double read_s = seconds_since(t0);
  close_channel(UNIT);
  std::remove(path.c_str());

  std::printf("lines %ld, %.1f MB\n", records, static_cast<double>(content.size()) / 1e6);
  std::printf("channel statements: %.3f s, %.1f ns per record, %.0f MB/s\n", read_s,
              read_s * 1e9 / static_cast<double>(records),
              static_cast<double>(content.size()) / 1e6 / read_s);
  std::printf("memchr in memory:   %.3f s, %.1f ns per line (%zu/%zu bytes)\n", scan_s,
              scan_s * 1e9 / static_cast<double>(lines), scanned, bytes);
  return 0;
}
