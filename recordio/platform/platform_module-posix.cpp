#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "recordio/platform/platform_module.h"

// Where an installed program finds its modules, relative to its own folder
// (set by the build from the install layout, e.g. "../lib/depthseries").
#ifndef DEPTHSERIES_MODULE_DIR
#define DEPTHSERIES_MODULE_DIR "../lib/depthseries"
#endif

namespace depthseries {

namespace {

// The folder of the running program, links followed, with its '/'.
std::size_t program_folder(char* out, std::size_t cap) {
  ssize_t n = readlink("/proc/self/exe", out, cap - 1);
  if (n <= 0 || static_cast<std::size_t>(n) >= cap - 1) return 0;
  out[n] = '\0';
  char* slash = std::strrchr(out, '/');
  if (slash == nullptr) return 0;
  slash[1] = '\0';
  return static_cast<std::size_t>(slash + 1 - out);
}

bool is_file(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

PlatformModuleEntry platform_load_module(const char* file_name, const char* entry, bool* missing,
                                         char* why, std::size_t cap) {
  *missing = false;
  char folder[4096];
  if (program_folder(folder, sizeof folder) == 0) {
    *missing = true;
    std::snprintf(why, cap, "the program's own folder is unknown (/proc/self/exe)");
    return nullptr;
  }
  char beside[4096 + 256], installed[4096 + 256];
  std::snprintf(beside, sizeof beside, "%s%s", folder, file_name);
  std::snprintf(installed, sizeof installed, "%s%s/%s", folder, DEPTHSERIES_MODULE_DIR, file_name);
  const char* path = is_file(beside) ? beside : is_file(installed) ? installed : nullptr;
  if (path == nullptr) {
    *missing = true;
    std::snprintf(why, cap, "looked in %s and in %s%s", folder, folder, DEPTHSERIES_MODULE_DIR);
    return nullptr;
  }
  // Every symbol bound now: a module that does not fit the program is refused
  // here, not halfway through the run.
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    std::snprintf(why, cap, "%s", reason != nullptr ? reason : path);
    return nullptr;
  }
  void* symbol = dlsym(module, entry);
  if (symbol == nullptr) {
    std::snprintf(why, cap, "%s has no %s", path, entry);
    return nullptr;
  }
  // POSIX gives a function's address as a data pointer.
  PlatformModuleEntry function;
  static_assert(sizeof function == sizeof symbol);
  std::memcpy(&function, &symbol, sizeof function);
  return function;
}

}  // namespace depthseries
