#include <cstdio>

#include "recordio/platform/platform_module.h"

namespace depthseries {

// The Windows build links the NetCDF format and the pictures into the
// program, or leaves them out: it never loads a module.
PlatformModuleEntry platform_load_module(const char* file_name, const char*, bool* missing,
                                         char* why, std::size_t cap) {
  *missing = true;
  std::snprintf(why, cap, "%s: this build loads no modules", file_name);
  return nullptr;
}

}  // namespace depthseries
