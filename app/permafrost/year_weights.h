// How well the steps of a year cover it, and the time weights of its means:
// each step holds until the next, capped at the interval seen most in the
// year so that a gap is not filled by the step before it. Kept per interval
// length, as the cap is only known when the year is over.
#pragma once

#include <cstdint>
#include <vector>

#include "profile/year_span.h"

namespace depthseries {

// The share of a year its steps must cover for the year to be complete by
// default, as borehole networks ask of a yearly mean.
constexpr double kDefaultMinCoverage = 0.95;

struct YearWeights {
  int width;                           // values per step
  std::vector<std::int64_t> interval;  // minutes between consecutive steps, one per bucket
  std::vector<std::int64_t> count;     // intervals of that length
  std::vector<double> sums;            // per bucket: the values of the steps before them
  std::vector<double> last;            // the year's latest step
  bool seen;
  std::int64_t last_minutes, year_end, year_length;
};

struct YearCover {
  double coverage;          // the share of the year its steps hold, capped
  double longest_gap_days;  // the longest interval beyond 1.5 x the usual one; 0 without
  bool regular;             // every interval the same (or none): plain means
  std::int64_t usual;       // minutes: the interval seen most (the longer on a tie)
};

void weights_begin(YearWeights* w, int width);
void weights_clear(YearWeights* w);
void weights_add(YearWeights* w, const StepStamp& at, const double* values);

YearCover weights_cover(const YearWeights& w);

// Value j's mean weighted by how long each step holds; for an irregular year.
double weights_mean(const YearWeights& w, const YearCover& c, int j);

// True when an interval is a gap: longer than 1.5 times the usual one.
inline bool is_gap(std::int64_t interval, std::int64_t usual) { return 2 * interval > 3 * usual; }

}  // namespace depthseries
