// Profile text for the microbenchmarks: rows of the stand-in model in memory,
// and a profile file of them in the temporary folder, made once per run and
// removed at its end.
#pragma once

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "profile_model.h"

// Row lines (CR LF ended) of `hours` time steps of a 100-node profile.
inline std::vector<std::string> model_row_lines(int hours) {
  static ProfileModel m;
  model_start(&m, 100, 30.0, 1, "\r\n");
  std::vector<std::string> rows;
  char line[512];
  for (int t = 0; t < hours; ++t) {
    for (int i = 0; i < m.nodes; ++i) rows.emplace_back(line, model_row(m, i, line, sizeof line));
    // Spread the samples over the year: every 7th hour.
    for (int k = 0; k < 7; ++k) model_next_hour(&m);
  }
  return rows;
}

// A temporary file that is removed when the benchmark run ends.
struct BenchFile {
  std::string path;
  explicit BenchFile(const std::string& stem) {
    std::random_device seed;
    path = (std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(seed()) + ".txt"))
               .string();
  }
  ~BenchFile() { std::remove(path.c_str()); }
  BenchFile(const BenchFile&) = delete;
  BenchFile& operator=(const BenchFile&) = delete;
};

// A 100-node profile file of about 20 MB (1950 hourly blocks): big enough
// that the channel reads many 8192-byte blocks, small enough to stay cached.
inline const std::string& model_profile_file() {
  static BenchFile file("depthseries-bench-profile");
  static bool made = false;
  if (!made) {
    static ProfileModel m;
    model_start(&m, 100, 30.0, 1, "\r\n");
    std::FILE* f = std::fopen(file.path.c_str(), "wb");
    if (f == nullptr) {
      std::perror(file.path.c_str());
      std::exit(1);
    }
    char line[512];
    int n = model_header(m, line, sizeof line);
    std::fwrite(line, 1, static_cast<std::size_t>(n), f);
    for (int t = 0; t < 1950; ++t) {
      for (int i = 0; i < m.nodes; ++i) {
        n = model_row(m, i, line, sizeof line);
        std::fwrite(line, 1, static_cast<std::size_t>(n), f);
      }
      model_next_hour(&m);
    }
    if (std::fclose(f) != 0) {
      std::perror(file.path.c_str());
      std::exit(1);
    }
    made = true;
  }
  return file.path;
}

inline long long file_size(const std::string& path) {
  return static_cast<long long>(std::filesystem::file_size(path));
}
