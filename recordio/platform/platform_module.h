// Parts of the program built as modules and loaded at run time (the NetCDF
// format and the pictures, whose libraries a text run never maps). A module
// is looked up beside the program first, then in the folder it is installed
// in, both found from the program's own file, never from the working folder
// or the environment.
#pragma once

#include <cstddef>

namespace depthseries {

// A module's entry function, to be cast to its real type.
using PlatformModuleEntry = void (*)();

// Loads the module file_name (e.g. "depthseries-netcdf.so"), binding every
// symbol at once, and returns its function entry; the module stays loaded
// until the end of the run. On failure returns nullptr, sets *missing when
// no such file was found, and writes into why the places looked at, or the
// system's reason the file does not load. A module whose loadable part
// reaches past the end of its file (cut short) is refused before loading:
// loaded, its first touch of the missing part would kill the process.
PlatformModuleEntry platform_load_module(const char* file_name, const char* entry, bool* missing,
                                         char* why, std::size_t cap);

}  // namespace depthseries
