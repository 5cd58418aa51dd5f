// The one commit of a run's whole output files: every file written under a
// temporary name is put in place only after the last output has finished,
// all of them together; any failed or interrupted end before that removes
// every temporary (the pending files, registered with the ending room for the
// object's lifetime), so a file from an earlier run keeps its content.
#pragma once

#include "app/output/output_file.h"
#include "app/output/output_problem.h"
#include "recordio/ending/pending_files.h"

namespace depthseries {

class OutputCommit {
 public:
  OutputCommit();
  ~OutputCommit();
  OutputCommit(const OutputCommit&) = delete;
  OutputCommit& operator=(const OutputCommit&) = delete;

  PendingFiles& pending() { return pending_; }
  // A file under a temporary name, to put in place at the commit.
  void add(OutputFile* file);
  // Claims the normal end of the run (an event that comes later finds the
  // run ended), then renames every file into place in the order added.
  [[nodiscard]] OutputProblem commit();
  // The renames alone, for files written outside a run's pass.
  [[nodiscard]] OutputProblem put_in_place();

 private:
  PendingFiles pending_;
  OutputFile* files_[PendingFiles::kSlots] = {};
  int count_ = 0;
};

}  // namespace depthseries
