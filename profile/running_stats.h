// Running minimum, maximum and sum of one temperature over the steps of a
// year: what the yearly products and the trumpet curve keep per node or
// depth.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace depthseries {

struct RunningStats {
  double min_k, max_k, sum_k;  // over the steps whose temperature is a number
  std::int64_t steps;          // such steps
  std::int64_t steps_nan;      // steps whose temperature is not a number
};

inline void running_clear(RunningStats* s) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  *s = {inf, -inf, 0.0, 0, 0};
}

inline void running_add(RunningStats* s, double t) {
  if (std::isnan(t)) {
    ++s->steps_nan;
    return;
  }
  if (t < s->min_k) s->min_k = t;
  if (t > s->max_k) s->max_k = t;
  s->sum_k += t;
  ++s->steps;
}

// Over every step: NaN when one of them was not a number or there was none.
inline double running_min(const RunningStats& s) {
  return s.steps > 0 && s.steps_nan == 0 ? s.min_k : std::numeric_limits<double>::quiet_NaN();
}
inline double running_max(const RunningStats& s) {
  return s.steps > 0 && s.steps_nan == 0 ? s.max_k : std::numeric_limits<double>::quiet_NaN();
}
inline double running_mean(const RunningStats& s) {
  return s.steps > 0 && s.steps_nan == 0 ? s.sum_k / static_cast<double>(s.steps)
                                         : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace depthseries
