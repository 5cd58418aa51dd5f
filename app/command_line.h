// The scripted way in: depthseries [OPTIONS] PROFILE makes every requested
// output in one pass over the profile file.
#pragma once

namespace depthseries {

// Exit status of a command line that cannot be run (nothing is opened).
constexpr int kUsageErrorStatus = 3;

[[noreturn]] void run_command_line(int argc, char** argv);

}  // namespace depthseries
