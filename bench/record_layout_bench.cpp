// Speed of laying out depth series data records: the walk of the data record
// layout over twelve values, fields edited exactly, into a record that is
// then dropped; the C library's formatting of the same fields as a yardstick.
//
// Usage: record_layout_bench [records]   (default 1000000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "recordio/layout_walk.h"

namespace {

constexpr RecordLayout DATA_RECORD =
    make_layout("(4(I5), 3X, A2, 1X, 2(F9.3), 4(E12.4), 3X, A1)");

struct Area {
  char text[128];
  std::size_t length;
  unsigned long checksum;
};

int put(void* c, std::size_t column, const char* bytes, std::size_t n) {
  auto* a = static_cast<Area*>(c);
  std::memcpy(a->text + column - 1, bytes, n);
  if (column - 1 + n > a->length) a->length = column - 1 + n;
  return 0;
}
void hold(void*) {}
int end_record(void* c) {
  auto* a = static_cast<Area*>(c);
  a->checksum += static_cast<unsigned char>(a->text[a->length / 2]) + a->length;
  std::memset(a->text, ' ', a->length);
  a->length = 0;
  return 0;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  long records = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Area area{};
  std::memset(area.text, ' ', sizeof area.text);
  RecordSink sink{&area, put, hold, end_record};
  double reals[1024][6];
  for (auto& row : reals) {
    row[0] = unit(rng) * 20;
    row[1] = 250 + unit(rng) * 50;
    for (int k = 2; k < 6; ++k) row[k] = unit(rng) * 0.5;
  }

  auto start = std::chrono::steady_clock::now();
  for (long r = 0; r < records; ++r) {
    const double* x = reals[r & 1023];
    OutValue v[12] = {out_integer(2008), out_integer(static_cast<int>(r % 366)),
                      out_integer(6),    out_integer(30),
                      out_text("SM", 2), out_real(x[0]),
                      out_real(x[1]),    out_real(x[2]),
                      out_real(x[3]),    out_real(x[4]),
                      out_real(x[5]),    out_text("F", 1)};
    walk_layout(DATA_RECORD, v, 12, sink);
  }
  double walked = seconds_since(start);

  start = std::chrono::steady_clock::now();
  char line[160];
  unsigned long yardstick = 0;
  for (long r = 0; r < records; ++r) {
    const double* x = reals[r & 1023];
    int n = std::snprintf(line, sizeof line,
                          "%5d%5d%5d%5d   %2s %9.3f%9.3f%12.4E%12.4E%12.4E%12.4E   %1s",
                          2008, static_cast<int>(r % 366), 6, 30, "SM", x[0], x[1],
                          x[2], x[3], x[4], x[5], "F");
    yardstick += static_cast<unsigned>(line[n / 2]);
  }
  double printed = seconds_since(start);

  std::printf("data records: %ld\n", records);
  std::printf("layout walk:  %.1f ns/record\n", walked * 1e9 / static_cast<double>(records));
  std::printf("snprintf:     %.1f ns/record (yardstick)\n",
              printed * 1e9 / static_cast<double>(records));
  std::printf("(checksums %lu %lu)\n", area.checksum, yardstick);
  return 0;
}
