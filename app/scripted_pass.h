// One pass over a profile file for many target depths at once.
#pragma once

#include <cstddef>

constexpr std::size_t SCRIPTED_NAME_MAX = 256;
constexpr int SCRIPTED_FIRST_UNIT = 6;

namespace depthseries {
struct ExportOptions;
}

struct ScriptedDepth {
  double depth;
  char name[SCRIPTED_NAME_MAX + 1];
};

// Connects the profile file and every depth's file, then reads each block
// once and searches it for every depth. Ends the run (normal stop on success).
// With export options (csv, netcdf), one file of that format takes the place
// of the depth series files.
[[noreturn]] void run_scripted_pass(const char* profile, const ScriptedDepth* depths,
                                    int count,
                                    const depthseries::ExportOptions* exported = nullptr);
