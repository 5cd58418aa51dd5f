/*
 * Turns an OutputProblem value into the end of the run, with the diagnostic's form chosen by which
 * of the value's fields are set.
 */
#include "app/output/output_problem.h"

#include "recordio/ending/termination.h"

namespace depthseries {

void raise_output_problem(const OutputProblem& problem) {
  // The fields are checked in a fixed order: a refused open first, then a note, then the system's
  // code.
  if (problem.refused_open)
    raise_open_refusal(problem.condition, problem.unit, problem.name, problem.error,
                       problem.system_error);
  if (problem.note != nullptr)
    raise_severe_with_note(problem.condition, problem.unit, problem.name, problem.note);
  raise_severe(problem.condition, problem.unit, problem.name, problem.error);
}

}  // namespace depthseries
