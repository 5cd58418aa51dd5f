#include "app/permafrost/yearly_stats.h"

#include <cmath>
#include <limits>

#include "app/permafrost/thaw_depth.h"

namespace depthseries {

void yearly_reset(YearlyStats* s) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  *s = {inf, -inf, 0.0, 0, 0, 0};
}

void yearly_add(YearlyStats* s, double t) {
  if (std::isnan(t)) {
    ++s->steps_nan;
    return;
  }
  if (t < s->min_k) s->min_k = t;
  if (t > s->max_k) s->max_k = t;
  s->sum_k += t;
  ++s->steps;
  if (t > kMeltingPointK) ++s->steps_above;
}

double yearly_mean(const YearlyStats& s) {
  if (s.steps == 0 || s.steps_nan > 0) return std::numeric_limits<double>::quiet_NaN();
  return s.sum_k / static_cast<double>(s.steps);
}

bool yearly_has_steps(const YearlyStats& s) { return s.steps + s.steps_nan > 0; }

}  // namespace depthseries
