// Tests that need a program of the system (a compressor, a NetCDF reader, a
// renderer) skip, saying which package brings it, where it is missing.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>

struct NeededTool {
  const char* program;
  const char* package;  // the Debian package that brings it
};

inline bool tool_on_path(const char* program) {
  return std::system(("command -v '" + std::string(program) + "' > /dev/null 2>&1").c_str()) == 0;
}

// Empty where every tool is found, else the skip reason in the words of the
// configure summary: "needs xz, not installed (apt-get install xz-utils)".
inline std::string missing_tools(std::initializer_list<NeededTool> tools) {
  std::string reason;
  for (const NeededTool& t : tools) {
    if (tool_on_path(t.program)) continue;
    reason += reason.empty() ? "needs " : "; ";
    reason += std::string(t.program) + ", not installed (apt-get install " + t.package + ")";
  }
  return reason;
}
