// One pass over a profile file for everything a scripted run makes: depth
// series files, or one CSV or NetCDF file, pictures and permafrost products.
#pragma once

#include "app/scripted_run.h"

namespace depthseries {

// Exit status of a run that wrote every file but found a depth that no time
// step bracketed (each named in a warning on standard error).
constexpr int kUnbracketedDepthStatus = 4;

// Exit status of a run ended by a time step whose time is not after the
// step before it (named on standard error with both lines). No output is
// left under its final name; the depth series files keep the records
// written before that step.
constexpr int kStepOrderStatus = 6;

// Exit status of a run on a profile compressed in a format whose library
// this build left out: ended before anything was written.
constexpr int kUnreadableCompressionStatus = 7;

// Connects the profile file and every output, then reads each block once.
// Ends the run.
[[noreturn]] void run_scripted_pass(const ScriptedRun& run);

}  // namespace depthseries
