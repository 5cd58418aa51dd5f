// A problem an output met, as a value: the condition that ends the run, the
// unit and name the diagnostic shows, and the system's code or a note. The
// texts belong to the output that reports the problem, which lives until
// the pass raises it.
#pragma once

#include "recordio/common/conditions.h"

namespace depthseries {

struct OutputProblem {
  Condition condition = kCondOk;
  int unit = 0;
  const char* name = nullptr;
  int error = 0;               // the system's code, or 0
  const char* note = nullptr;  // shown after the diagnostic instead of the system's text
  bool refused_open = false;   // a refused open: said in the user's words
  int system_error = 0;        // the refused open's error as the system gives it
  explicit operator bool() const { return condition != kCondOk; }
};

// Ends the run with the problem's diagnostic: the one place where an
// output's problem becomes the end of the run.
[[noreturn]] void raise_output_problem(const OutputProblem& problem);

}  // namespace depthseries
