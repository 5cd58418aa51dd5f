/*
 * Makes an output file name from the profile path: the part after the last '/', minus one
 * compression suffix, minus its extension, with the output directory in front and the suffix
 * after. "data/soil.txt.gz" with directory "out" and ".csv" gives "out/soil.csv". Returns false
 * when the result does not fit in cap.
 */
#include "app/export/made_name.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace depthseries {

bool made_output_name(char* out, std::size_t cap, const char* profile, const char* out_dir,
                      const char* suffix) {
  const char* base = std::strrchr(profile, '/');
  base = base ? base + 1 : profile;
  std::size_t stem = std::strlen(base);
  // soil.txt.gz names its outputs as soil.txt does.
  for (const char* packed : {".gz", ".xz", ".zst", ".bz2"}) {
    std::size_t n = std::strlen(packed);
    if (stem > n && std::strcmp(base + stem - n, packed) == 0) {
      stem -= n;
      break;
    }
  }
  // Then the extension: the last dot, not a leading one.
  for (std::size_t i = stem; i-- > 1;) {
    if (base[i] == '.') {
      stem = i;
      break;
    }
  }
  const char* dir = out_dir ? out_dir : "";
  // A slash is added only when a directory is given and does not already end in one.
  const char* slash = dir[0] && dir[std::strlen(dir) - 1] != '/' ? "/" : "";
  int n = std::snprintf(out, cap, "%s%s%.*s%s", dir, slash, static_cast<int>(stem), base, suffix);
  // snprintf returns the full length it wanted, so a value of cap or more means the name was cut
  // short.
  return n >= 0 && static_cast<std::size_t>(n) < cap;
}

}  // namespace depthseries
