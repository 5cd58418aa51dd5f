// The permafrost products of one pass over a profile file: thaw depth at
// every step, active-layer thickness per calendar year, yearly statistics at
// the requested depths, the permafrost table, depth of zero annual amplitude
// and MAGT per year. Each is a CSV file; an empty name leaves it out.
#pragma once

#include <cstddef>
#include <memory>

#include "app/output/output.h"
#include "app/output/output_commit.h"
#include "profile/depth_search.h"
#include "profile/profile_types.h"

namespace depthseries {

constexpr std::size_t kProductNameMax = 256;
// The units of the three files: clear of the profile's and the depths'.
constexpr int kThawUnit = 2001;
constexpr int kActiveLayerUnit = 2002;
constexpr int kYearlyUnit = 2003;
constexpr int kPermafrostUnit = 2004;

struct ProductFiles {
  char thaw[kProductNameMax + 1];
  char active_layer[kProductNameMax + 1];
  char yearly[kProductNameMax + 1];
  char permafrost[kProductNameMax + 1];
  double zaa_threshold_k;  // the annual range at the depth of zero amplitude
  double min_coverage;     // the share of a year its steps must cover to be complete
};

bool products_requested(const ProductFiles& files);

// The product files as an output of the pass: open makes the requested
// files (under temporary names, put in place by the run's commit) before
// anything is read, begin writes their header lines, step takes one time
// step (the yearly statistics at the step's depths), end writes the years
// still open and finishes the files.
class ProductsOutput final : public Output {
 public:
  ProductsOutput(const ProductFiles& files, OutputCommit* commit);
  ~ProductsOutput() override;
  [[nodiscard]] OutputProblem open() override;
  [[nodiscard]] OutputProblem begin(const ProfileHeader& header) override;
  [[nodiscard]] OutputProblem step(const Step& step) override;
  [[nodiscard]] OutputProblem end() override;

 private:
  struct State;
  const ProductFiles& files_;
  OutputCommit* commit_;
  std::unique_ptr<State> state_;
};

}  // namespace depthseries
