// The floor under a depth pass: the same platform calls as the program makes,
// and nothing else. The profile file is read in blocks of 256 KiB (the read
// size of a disk file connected by name), its line
// ends are found, and one 98-byte record (96 columns and CR LF) is written to
// the output file for every block of N lines after the three header lines,
// one write per record; no field is converted, nothing is searched.
//
// With FILES, every block's record goes to each of FILES files (OUTPUT.1 to
// OUTPUT.FILES), gathered 32 KiB at a time, as the scripted form writes the
// files of its depths: the floor under a pass of many depths.
//
//   io_floor PROFILE OUTPUT [N [FILES]]   (N: lines per block, default 100)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "recordio/platform/platform.h"

using namespace depthseries;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: io_floor PROFILE OUTPUT [N]\n");
    return 2;
  }
  long block_lines = argc > 3 ? std::atol(argv[3]) : 100;
  if (block_lines < 1) block_lines = 1;
  const long file_count = argc > 4 ? std::atol(argv[4]) : 0;
  PlatformHandle in;
  bool read_only = false;
  OpenOutcome r = platform_open(argv[1], false, &in, &read_only);
  if (r.error != 0) {
    std::fprintf(stderr, "io_floor: cannot open %s\n", argv[1]);
    return 1;
  }
  // One file, written a record at a time, or FILES files that gather.
  struct Out {
    PlatformHandle handle;
    std::string gathered;
  };
  std::vector<Out> outs;
  for (long k = 0; k < (file_count > 0 ? file_count : 1); ++k) {
    std::string name = argv[2];
    if (file_count > 0) name += "." + std::to_string(k + 1);
    Out o{};
    r = platform_open(name.c_str(), true, &o.handle, &read_only);
    if (r.error != 0 || read_only) {
      std::fprintf(stderr, "io_floor: cannot open %s for writing\n", name.c_str());
      return 1;
    }
    // As the program rewrites a file: what it held before goes first.
    if (platform_truncate_here(o.handle) != 0) {
      std::fprintf(stderr, "io_floor: cannot truncate %s\n", name.c_str());
      return 1;
    }
    outs.push_back(std::move(o));
  }
  constexpr std::size_t kGathered = std::size_t{32} << 10;
  auto flush = [](Out& o) {
    bool ok =
        o.gathered.empty() || platform_write(o.handle, o.gathered.data(), o.gathered.size()) == 0;
    o.gathered.clear();
    return ok;
  };
  auto put = [&](Out& o, const char* bytes, std::size_t n) {
    if (file_count == 0) return platform_write(o.handle, bytes, n) == 0;
    o.gathered.append(bytes, n);
    return o.gathered.size() < kGathered || flush(o);
  };
  char record[98];
  std::memset(record, ' ', sizeof record);
  record[96] = '\r';
  record[97] = '\n';
  static char buffer[std::size_t{256} << 10];
  long lines = 0;
  for (;;) {
    int error = 0;
    long got = platform_read(in, buffer, sizeof buffer, &error);
    if (got < 0) {
      std::fprintf(stderr, "io_floor: read error %d\n", error);
      return 1;
    }
    if (got == 0) break;
    const char* p = buffer;
    const char* end = buffer + got;
    while (const char* lf =
               static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) {
      p = lf + 1;
      if (++lines > 3 && (lines - 3) % block_lines == 0) {
        for (Out& o : outs) {
          if (!put(o, record, sizeof record)) {
            std::fprintf(stderr, "io_floor: write error\n");
            return 1;
          }
        }
      }
    }
  }
  for (Out& o : outs) {
    if (!flush(o)) {
      std::fprintf(stderr, "io_floor: write error\n");
      return 1;
    }
    platform_truncate_here(o.handle);
    platform_close(o.handle);
  }
  platform_close(in);
  std::printf("%ld\n", lines);
  return 0;
}
