// The model against borehole observations as an output of the pass: the
// observations are read before anything else, each step's model temperature
// is interpolated to every sensor depth (as a depth series sample is), and
// the end writes the scores per sensor depth and period as tidy CSV.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/output/output.h"
#include "app/output/output_commit.h"

namespace depthseries {

constexpr std::size_t kObserveNameMax = 256;
constexpr int kScoresUnit = 2100;  // clear of the products' and the pictures'
constexpr double kDefaultMinDayCoverage = 0.75;

// Exit status of a run whose observation file cannot be read or holds a bad
// row (named on standard error with its line and field); nothing is written.
constexpr int kObservationDataStatus = 8;

struct ObserveOptions {
  char observations[kObserveNameMax + 1];  // empty: no comparison
  char scores[kObserveNameMax + 1];        // "-": standard output
  double min_day_coverage;                 // share of a UTC day each side must cover
  std::int64_t model_offset_seconds;       // the model's times minus UTC
};

inline bool observing(const ObserveOptions& o) { return o.observations[0] != '\0'; }

class ObserveOutput final : public Output {
 public:
  ObserveOutput(const ObserveOptions& options, OutputCommit* commit);
  ~ObserveOutput() override;
  // Reads the observation file: the line that ends the run, or empty.
  [[nodiscard]] std::string load();
  [[nodiscard]] OutputProblem open() override;
  [[nodiscard]] OutputProblem begin(const ProfileHeader& header) override;
  [[nodiscard]] OutputProblem step(const Step& step) override;
  [[nodiscard]] OutputProblem end() override;
  // Writes the warnings (a sensor the model's nodes never bracket,
  // observations outside the model's time); whether there was one.
  bool warn() const;

 private:
  struct State;
  const ObserveOptions& options_;
  OutputCommit* commit_;
  std::unique_ptr<State> state_;
};

}  // namespace depthseries
