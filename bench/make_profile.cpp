// Writes a realistic profile file: line 1 with the node count and frequency
// identifier, two free header lines, then one block of node rows per hourly
// time step. Depths are finer near the surface; temperatures follow a damped
// daily and yearly wave; water turns to ice below freezing.
//
//   make_profile OUTPUT [--nodes N] [--hours H | --bytes SIZE] [--start-day D] [--lf]
//
// SIZE may end in K, M or G. Lines end with CR LF unless --lf is given.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// 0.DDDD form with a four-character exponent part, as the model writes it.
void exponent_field(double v, char* out) {
  if (v == 0.0) {
    std::memcpy(out, "0.0000E+00", 11);
    return;
  }
  char tmp[32];
  std::snprintf(tmp, sizeof tmp, "%.3e", v);  // d.dddE+xx
  int e = std::atoi(tmp + 6) + 1;
  if (e > 99 || e < -99) e = e > 0 ? 99 : -99;  // the model's values never get there
  int a = e < 0 ? -e : e;
  const char text[] = {'0', '.', tmp[0], tmp[2], tmp[3], tmp[4], 'E', e < 0 ? '-' : '+',
                       static_cast<char>('0' + a / 10), static_cast<char>('0' + a % 10), '\0'};
  std::memcpy(out, text, sizeof text);
}

long long parse_size(const char* s) {
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (*end == 'K' || *end == 'k') v *= 1024;
  if (*end == 'M' || *end == 'm') v *= 1024 * 1024;
  if (*end == 'G' || *end == 'g') v *= 1024.0 * 1024 * 1024;
  return static_cast<long long>(v);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_profile OUTPUT [--nodes N] [--hours H | --bytes SIZE] [--start-day D] [--lf]\n");
    return 2;
  }
  const char* path = argv[1];
  int nodes = 100;
  long long hours = 48;
  long long bytes = 0;
  const char* eol = "\r\n";
  int start_day = 1;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--nodes") && i + 1 < argc) nodes = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--hours") && i + 1 < argc) hours = std::atoll(argv[++i]);
    else if (!std::strcmp(argv[i], "--bytes") && i + 1 < argc) bytes = parse_size(argv[++i]);
    else if (!std::strcmp(argv[i], "--start-day") && i + 1 < argc) start_day = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--lf")) eol = "\n";
    else {
      std::fprintf(stderr, "make_profile: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (nodes < 2 || nodes > 999) {
    std::fprintf(stderr, "make_profile: --nodes must be 2 to 999\n");
    return 2;
  }
  FILE* f = std::fopen(path, "wb");
  if (!f) {
    std::perror(path);
    return 1;
  }
  static char iobuf[1 << 20];
  std::setvbuf(f, iobuf, _IOFBF, sizeof iobuf);

  long long written = 0;
  written += std::fprintf(f, " Soil state profile     %4d nodes,freq%10d%s", nodes, 1, eol);
  written += std::fprintf(f, " Ground model output, hourly time steps%s", eol);
  written += std::fprintf(f, " Year  JD   Hr   M  Node USCS  Depth  Grtemp   Water       Ice         W+I         Vapor        F/T%s", eol);

  // Depths: 1 cm steps at the top, growing by 8 % per node.
  double depth[1000];
  double step = 0.01;
  depth[0] = 0.0;
  for (int i = 1; i < nodes; ++i) {
    depth[i] = std::round((depth[i - 1] + step) * 1000.0) / 1000.0;
    step *= 1.08;
  }
  const char* classes[] = {"SM", "SM", "ML", "CL", "CL", "GW"};

  int year = 2008, day = start_day, hour = 0;
  for (long long t = 0;; ++t) {
    if (bytes > 0 ? written >= bytes : t >= hours) break;
    double season = std::sin(2.0 * M_PI * (day - 110) / 365.0);
    for (int i = 0; i < nodes; ++i) {
      double z = depth[i];
      double daily = 6.0 * std::exp(-z / 0.15) * std::sin(2.0 * M_PI * (hour - 9) / 24.0 - z / 0.15);
      double yearly = 12.0 * std::exp(-z / 2.5) * season;
      double temp = 275.0 + yearly + daily;
      double total = 0.18 + 0.25 * (1.0 - std::exp(-z / 1.5));
      double ice = temp < 273.15 ? total * std::fmin(1.0, (273.15 - temp) / 2.0) : 0.0;
      double water = total - ice;
      double vapor = 1.0e-5 * std::exp((temp - 273.15) / 17.0);
      char w[12], ic[12], wi[12], v[12];
      exponent_field(water, w);
      exponent_field(ice, ic);
      exponent_field(water + ice, wi);
      exponent_field(vapor, v);
      written += std::fprintf(f, " %4d  %3d   %2d   %2d  %3d   %.2s    %6.3f  %7.3f  %s  %s  %s  %s   %c%s",
                              year, day, hour, 0, i + 1, classes[(i * 6) / nodes], z, temp, w, ic,
                              wi, v, ice > 0.0 ? (water > 0.0 ? 'P' : 'F') : 'T', eol);
    }
    if (++hour == 24) {
      hour = 0;
      if (++day > 366) {
        day = 1;
        ++year;
      }
    }
  }
  std::fclose(f);
  return 0;
}
