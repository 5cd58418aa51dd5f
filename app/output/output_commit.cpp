/*
 * Registers the pending temporaries with the ending for the object's lifetime and renames the
 * added files at the commit.
 */
#include "app/output/output_commit.h"

#include "recordio/ending/termination.h"

namespace depthseries {

OutputCommit::OutputCommit() { (void)register_pending_files(&pending_); }

OutputCommit::~OutputCommit() { unregister_pending_files(&pending_); }

void OutputCommit::add(OutputFile* file) {
  if (count_ < PendingFiles::kSlots) files_[count_++] = file;
}

OutputProblem OutputCommit::commit() {
  claim_normal_end();
  return put_in_place();
}

OutputProblem OutputCommit::put_in_place() {
  // On a failed rename count_ stays; files already renamed answer nothing, so a later call retries
  // only the rest.
  for (int i = 0; i < count_; ++i)
    if (OutputProblem p = files_[i]->put_in_place()) return p;
  count_ = 0;
  return {};
}

}  // namespace depthseries
