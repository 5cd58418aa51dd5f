// The pictures of one pass over a profile file: the data each needs is
// gathered block by block in fixed memory, and drawn once the file is read.
#pragma once

#include <memory>

#include "app/output/output.h"
#include "app/output/output_commit.h"
#include "app/output/output_file.h"
#include "app/plot/figure_controls.h"
#include "app/plot/plot_request.h"
#include "profile/profile_types.h"

namespace depthseries {

// A picture's number in a diagnostic: kFirstPictureUnit + its place on the
// command line.
constexpr int kFirstPictureUnit = 2010;

struct PictureRequests {
  PictureRequest items[kPicturesMax];
  int count;
  FigureControls figure;  // one set for every picture
};

// The pictures as an output of the pass. open: every picture's file is made
// (under a temporary name, put in place by the run's commit) or its stream
// opened; begin and step gather what each picture needs; end draws and
// writes every picture.
class PicturesOutput final : public Output {
 public:
  PicturesOutput(const PictureRequests& requests, const char* profile_name, const double* depths,
                 int depth_count, OutputCommit* commit);
  ~PicturesOutput() override;
  [[nodiscard]] OutputProblem open() override;
  [[nodiscard]] OutputProblem begin(const ProfileHeader& header) override;
  [[nodiscard]] OutputProblem step(const Step& step) override;
  [[nodiscard]] OutputProblem end() override;

 private:
  const PictureRequests& requests_;
  const char* profile_;
  const double* depths_;
  int depth_count_;
  OutputCommit* commit_;
  OutputFile files_[kPicturesMax];
  struct State;  // what the pictures gather
  std::unique_ptr<State> state_;
};

}  // namespace depthseries
