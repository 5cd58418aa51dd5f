// The outputs that may be built as modules loaded at run time (the NetCDF
// format, the pictures). Each module has one C entry that takes the
// interface number and the program's version, and returns its table of
// makers, or nullptr when it was built for another program. Every table
// starts with the interface it was built for and its own size in bytes,
// which the program checks before it reads anything else in it: a module
// whose entry does not look at its arguments is still refused, not called. The module uses
// the program's own record, profile and output code (exported by the
// program), so there is one channel table and one end of the run.
#pragma once

namespace depthseries {

// Raised whenever a module's table or the types it passes change.
constexpr int kOutputModuleInterface = 3;

}  // namespace depthseries

// The entry is the one symbol a module exports.
#if defined(__ELF__)
#define DEPTHSERIES_MODULE_ENTRY extern "C" __attribute__((visibility("default")))
#else
#define DEPTHSERIES_MODULE_ENTRY extern "C"
#endif
