// Writes a realistic profile file: line 1 with the node count and frequency
// identifier, two free header lines, then one block of node rows per hourly
// time step, from the stand-in model of profile_model.h.
//
//   make_profile OUTPUT [--nodes N] [--hours H | --bytes SIZE] [--bottom M]
//                [--start-day D] [--lf]
//
// SIZE may end in K, M or G; the file stops at the first whole time step at
// or past it. --bottom is the depth of the bottom node in metres (default 30;
// the depth column holds at most 99.999). Lines end with CR LF unless --lf.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "profile_model.h"

namespace {

long long parse_size(const char* s) {
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (*end == 'K' || *end == 'k') v *= 1024;
  if (*end == 'M' || *end == 'm') v *= 1024 * 1024;
  if (*end == 'G' || *end == 'g') v *= 1024.0 * 1024 * 1024;
  return static_cast<long long>(v);
}

ProfileModel model;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: make_profile OUTPUT [--nodes N] [--hours H | --bytes SIZE] "
                 "[--bottom M] [--start-day D] [--lf]\n");
    return 2;
  }
  const char* path = argv[1];
  int nodes = 100;
  long long hours = 48;
  long long bytes = 0;
  const char* eol = "\r\n";
  int start_day = 1;
  double bottom = 30.0;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--nodes") && i + 1 < argc)
      nodes = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--hours") && i + 1 < argc)
      hours = std::atoll(argv[++i]);
    else if (!std::strcmp(argv[i], "--bytes") && i + 1 < argc)
      bytes = parse_size(argv[++i]);
    else if (!std::strcmp(argv[i], "--bottom") && i + 1 < argc)
      bottom = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--start-day") && i + 1 < argc)
      start_day = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--lf"))
      eol = "\n";
    else {
      std::fprintf(stderr, "make_profile: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (nodes < 2 || nodes > kModelNodesMax) {
    std::fprintf(stderr, "make_profile: --nodes must be 2 to %d\n", kModelNodesMax);
    return 2;
  }
  if (!(bottom > 0.0 && bottom < 99.9995)) {
    std::fprintf(stderr, "make_profile: --bottom must be above 0 and below 99.9995\n");
    return 2;
  }
  if (start_day < 1 || start_day > 365) {
    std::fprintf(stderr, "make_profile: --start-day must be 1 to 365\n");
    return 2;
  }
  FILE* f = std::fopen(path, "wb");
  if (!f) {
    std::perror(path);
    return 1;
  }
  static char iobuf[1 << 20];
  std::setvbuf(f, iobuf, _IOFBF, sizeof iobuf);

  model_start(&model, nodes, bottom, start_day, eol);
  char line[512];
  long long written = model_header(model, line, sizeof line);
  std::fwrite(line, 1, static_cast<std::size_t>(written), f);
  for (long long t = 0; bytes > 0 ? written < bytes : t < hours; ++t) {
    for (int i = 0; i < nodes; ++i) {
      int n = model_row(model, i, line, sizeof line);
      std::fwrite(line, 1, static_cast<std::size_t>(n), f);
      written += n;
    }
    model_next_hour(&model);
  }
  bool failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || failed) {
    std::perror(path);
    return 1;
  }
  return 0;
}
