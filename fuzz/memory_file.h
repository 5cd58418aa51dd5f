// A file in memory under a path the channel layer opens like any other: made
// once for a target, its bytes replaced for each input.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_check.h"

struct MemoryFile {
  int fd = -1;
  char path[64] = {};
  void make(const char* name) {
    fd = memfd_create(name, 0);
    if (fd < 0) {
      std::perror("memfd_create");
      std::abort();
    }
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  }
  // The file's bytes become data's n.
  void hold(const void* data, std::size_t n) {
    FUZZ_CHECK(ftruncate(fd, 0) == 0, "ftruncate");
    FUZZ_CHECK(pwrite(fd, data, n, 0) == static_cast<ssize_t>(n), "pwrite");
  }
  std::size_t read_back(char* out, std::size_t n) const {
    ssize_t got = pread(fd, out, n, 0);
    return got < 0 ? 0 : static_cast<std::size_t>(got);
  }
};
