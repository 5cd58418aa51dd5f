// The scripted way in: depthseries [OPTIONS] PROFILE extracts every requested
// depth in one pass over the profile file.
#pragma once

// Exit status of a command line that cannot be run (nothing is opened).
constexpr int USAGE_ERROR_STATUS = 3;
[[noreturn]] void run_command_line(int argc, char** argv);
