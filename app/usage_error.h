// A command line that cannot be run, as a value: what is wrong, and the
// argument it names (or nullptr). Only run_command_line prints it and ends
// the run (status 3). The texts live as long as argv and the program.
#pragma once

namespace depthseries {

struct UsageError {
  const char* what = nullptr;
  const char* arg = nullptr;
  explicit operator bool() const { return what != nullptr; }
};

}  // namespace depthseries
