// What every output of the pass is: opened before anything is read, begun
// with the profile header, given each step, ended once the file is read.
// Each call returns a problem instead of ending the run; the pass raises it.
#pragma once

#include "app/output/output_problem.h"
#include "app/output/step.h"
#include "profile/profile_types.h"

namespace depthseries {

class Output {
 public:
  virtual ~Output() = default;
  [[nodiscard]] virtual OutputProblem open() = 0;
  [[nodiscard]] virtual OutputProblem begin(const ProfileHeader& header) = 0;
  [[nodiscard]] virtual OutputProblem step(const Step& step) = 0;
  [[nodiscard]] virtual OutputProblem end() = 0;
  // Whether step() looks at more than the samples (every row must then be
  // settled before the step is handed on).
  [[nodiscard]] virtual bool reads_every_node() const { return true; }
};

}  // namespace depthseries
