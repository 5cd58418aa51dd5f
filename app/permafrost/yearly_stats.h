// Yearly statistics of the temperature interpolated to one depth, over the
// year's steps that bracket it, and its degree days.
#pragma once

#include <cstdint>

#include "profile/running_stats.h"
#include "profile/year_span.h"

namespace depthseries {

struct YearlyStats {
  YearSpan span;  // the steps counted at the depth
  RunningStats temperature;
  std::int64_t steps_above;                          // above the melting point
  double thawing_degree_days, freezing_degree_days;  // K·day
};

void yearly_clear(YearlyStats* s);
void yearly_add(YearlyStats* s, const StepStamp& step, double temperature_k);
// A step of this year at temperature_k held for `days` (until the next step
// of the profile).
void yearly_hold(YearlyStats* s, double temperature_k, double days);

}  // namespace depthseries
