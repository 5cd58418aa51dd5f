// One pass over a profile file for many target depths at once.
#pragma once

#include <cstddef>

#include "profile/units.h"

constexpr std::size_t kScriptedNameMax = 256;
// Depths one scripted run can take (each needs a unit of its own).
constexpr int kScriptedDepthsMax = 64;

struct ScriptedDepth {
  double depth;
  char name[kScriptedNameMax + 1];
};

// Connects the profile file and every depth's file, then reads each block
// once and searches it for every depth. Ends the run (normal stop on success).
[[noreturn]] void run_scripted_pass(const char* profile, const ScriptedDepth* depths,
                                    int count);
