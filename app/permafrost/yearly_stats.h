// Yearly statistics of the temperature interpolated to one depth.
#pragma once

#include <cstdint>

namespace depthseries {

struct YearlyStats {
  double min_k, max_k, sum_k;
  std::int64_t steps;        // bracketed steps whose temperature is a number
  std::int64_t steps_above;  // of those, above the melting point
  std::int64_t steps_nan;    // bracketed steps whose temperature is not a number
};

void yearly_reset(YearlyStats* s);
void yearly_add(YearlyStats* s, double temperature_k);
// Mean of the steps taken; NaN when a step was not a number or none was taken.
double yearly_mean(const YearlyStats& s);
bool yearly_has_steps(const YearlyStats& s);

}  // namespace depthseries
