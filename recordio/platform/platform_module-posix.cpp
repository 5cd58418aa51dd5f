#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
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

// Reads exactly n bytes at offset; false on a short file or an error.
bool read_at(int fd, void* out, std::size_t n, unsigned long long offset) {
  std::size_t done = 0;
  while (done < n) {
    ssize_t got =
        pread(fd, static_cast<char*>(out) + done, n - done, static_cast<off_t>(offset + done));
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// Whether [offset, offset + length) lies inside a file of `size` bytes.
bool inside(unsigned long long offset, unsigned long long length, unsigned long long size) {
  return offset <= size && length <= size - offset;
}

// The loader maps each loadable segment of a module from its file: a part
// beyond the file's end is no error to it, but the first touch of that page
// kills the process. So a module of this machine's kind whose segments do
// not all lie inside its file (cut short by a full disk, a broken copy) is
// refused here, before it is loaded. Anything else that is no module of ours
// is left to the loader's own refusal. True when fit to load; else why says
// what is wrong.
bool segments_inside_file(const char* path, char* why, std::size_t cap) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // the loader says why it cannot open it
  struct stat st;
  ElfW(Ehdr) header;
  bool fit = true;
  if (fstat(fd, &st) == 0 && read_at(fd, &header, sizeof header, 0) &&
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
      header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32)) {
    const auto size = static_cast<unsigned long long>(st.st_size);
    const unsigned long long table =
        static_cast<unsigned long long>(header.e_phnum) * sizeof(ElfW(Phdr));
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || !inside(header.e_phoff, table, size)) {
      std::snprintf(why, cap, "%s is damaged: its program header table lies outside its %llu bytes",
                    path, size);
      fit = false;
    }
    for (unsigned i = 0; fit && i < header.e_phnum; ++i) {
      ElfW(Phdr) segment;
      if (!read_at(fd, &segment, sizeof segment, header.e_phoff + i * sizeof segment)) {
        std::snprintf(why, cap, "%s is damaged: its program headers cannot be read", path);
        fit = false;
      } else if (segment.p_type == PT_LOAD && !inside(segment.p_offset, segment.p_filesz, size)) {
        std::snprintf(why, cap, "%s is damaged: it holds %llu bytes, its program headers need %llu",
                      path, size,
                      static_cast<unsigned long long>(segment.p_offset) + segment.p_filesz);
        fit = false;
      }
    }
  }
  close(fd);
  return fit;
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
  if (!segments_inside_file(path, why, cap)) return nullptr;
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
