// The floor under a depth pass: the same platform calls as the program makes,
// and nothing else. The profile file is read in blocks of 256 KiB (the read
// size of a disk file connected by name), its line
// ends are found, and one 98-byte record (96 columns and CR LF) is written to
// the output file for every block of N lines after the three header lines,
// one write per record; no field is converted, nothing is searched.
//
//   io_floor PROFILE OUTPUT [N]   (N: lines per block, default 100)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "recordio/platform/platform.h"

using namespace depthseries;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: io_floor PROFILE OUTPUT [N]\n");
    return 2;
  }
  long block_lines = argc > 3 ? std::atol(argv[3]) : 100;
  if (block_lines < 1) block_lines = 1;
  PlatformHandle in, out;
  bool read_only = false;
  OpenOutcome r = platform_open(argv[1], false, &in, &read_only);
  if (r.error != 0) {
    std::fprintf(stderr, "io_floor: cannot open %s\n", argv[1]);
    return 1;
  }
  r = platform_open(argv[2], true, &out, &read_only);
  if (r.error != 0 || read_only) {
    std::fprintf(stderr, "io_floor: cannot open %s for writing\n", argv[2]);
    return 1;
  }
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
        if (platform_write(out, record, sizeof record) != 0) {
          std::fprintf(stderr, "io_floor: write error\n");
          return 1;
        }
      }
    }
  }
  platform_truncate_here(out);
  platform_close(out);
  platform_close(in);
  std::printf("%ld\n", lines);
  return 0;
}
