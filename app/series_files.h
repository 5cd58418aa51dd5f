// The depth series files as an output of the pass: one file per depth, its
// header after the profile header, one record per step that brackets the
// depth; the files it connected are closed at its end.
#pragma once

#include <vector>

#include "app/output/output.h"
#include "profile/series_writer.h"

namespace depthseries {

struct SeriesFile {
  int unit;          // 0: the depth has no file
  const char* name;  // connected by open(); nullptr: the unit is connected already
};

class SeriesFiles final : public Output {
 public:
  SeriesFiles(const SeriesFile* files, int count) : files_(files), count_(count) {}
  [[nodiscard]] OutputProblem open() override;
  [[nodiscard]] OutputProblem begin(const ProfileHeader& header) override;
  [[nodiscard]] OutputProblem step(const Step& step) override;
  [[nodiscard]] OutputProblem end() override;
  // The samples are all it writes.
  [[nodiscard]] bool reads_every_node() const override { return false; }

 private:
  const SeriesFile* files_;
  int count_;
  std::vector<SeriesRecord> records_;  // each file's record, edited in place
};

}  // namespace depthseries
