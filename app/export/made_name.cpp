#include "app/export/made_name.h"

#include <cstdio>
#include <cstring>

namespace depthseries {

bool made_output_name(char* out, std::size_t cap, const char* profile, const char* out_dir,
                      const char* suffix) {
  const char* base = std::strrchr(profile, '/');
  base = base ? base + 1 : profile;
  std::size_t stem = std::strlen(base);
  const char* dot = std::strrchr(base, '.');
  if (dot && dot != base) stem = static_cast<std::size_t>(dot - base);
  const char* dir = out_dir ? out_dir : "";
  const char* slash = dir[0] && dir[std::strlen(dir) - 1] != '/' ? "/" : "";
  int n = std::snprintf(out, cap, "%s%s%.*s%s", dir, slash, static_cast<int>(stem), base, suffix);
  return n >= 0 && static_cast<std::size_t>(n) < cap;
}

}  // namespace depthseries
