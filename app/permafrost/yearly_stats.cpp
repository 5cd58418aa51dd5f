/*
 * Accumulates one depth's yearly temperature statistics: yearly_add counts a step and its
 * temperature, yearly_hold adds the degree days of the time it holds, and yearly_clear resets all
 * of it for the next year.
 */
#include "app/permafrost/yearly_stats.h"

#include <cmath>

#include "app/permafrost/thaw_depth.h"

namespace depthseries {

void yearly_clear(YearlyStats* s) {
  year_span_clear(&s->span);
  running_clear(&s->temperature);
  s->steps_above = 0;
  s->thawing_degree_days = s->freezing_degree_days = 0.0;
}

void yearly_add(YearlyStats* s, const StepStamp& step, double temperature_k) {
  year_span_add(&s->span, step);
  running_add(&s->temperature, temperature_k);
  // Only strictly above counts: a step at the melting point, or a NaN, does not.
  if (temperature_k > kMeltingPointK) ++s->steps_above;
}

void yearly_hold(YearlyStats* s, double temperature_k, double days) {
  double above = temperature_k - kMeltingPointK;
  // A temperature that is not a number makes both sums NaN.
  s->thawing_degree_days += days * (above > 0.0 || std::isnan(above) ? above : 0.0);
  // E.g. 2 K below melting held 0.5 day adds 1 K·day here and nothing to the thawing sum.
  s->freezing_degree_days += days * (above < 0.0 || std::isnan(above) ? -above : 0.0);
}

}  // namespace depthseries
