// The scripted way in: depthseries [OPTIONS] PROFILE makes every requested
// output in one pass over the profile file.
#pragma once

#include "app/scripted_run.h"
#include "app/usage_error.h"

namespace depthseries {

// Exit status of a command line that cannot be run (nothing is opened).
constexpr int kUsageErrorStatus = 3;

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action;
  UsageError error;  // for kUsageError
};

// Reads the options and the profile file's name into *run (checked and
// settled: the output names made, the combinations refused). Prints
// nothing and ends nothing; argv may be reordered.
[[nodiscard]] CommandLine parse_command_line(int argc, char** argv, ScriptedRun* run);

// Parses, then the one place that answers: help, version, a usage error
// (status 3), or the run.
[[noreturn]] void run_command_line(int argc, char** argv);

}  // namespace depthseries
