// The exit status that a severe condition gives the process, as a death test
// in this process sees it: the whole condition code on Windows, its low 8
// bits (the message number) elsewhere.
#pragma once

#include "recordio/common/conditions.h"

inline int severe_exit_status(int number) {
#ifdef _WIN32
  return static_cast<int>(depthseries::severe_code(number));
#else
  return number;
#endif
}
