// The calendar year a run of time steps falls in, and whether the steps
// cover it: the one place where a product or picture notices a new year.
#pragma once

#include <cstdint>

namespace depthseries {

// The time of one step, as every yearly value needs it.
struct StepStamp {
  std::int64_t minutes;                                  // since 1970-01-01 00:00
  std::int32_t year;                                     // the calendar year, carries applied
  std::int64_t into_year;                                // minutes since 1 January 00:00 of `year`
  std::int64_t year_length;                              // minutes in `year`
  std::int32_t row_year, row_day, row_hour, row_minute;  // as written, for texts
};

// The steps of one calendar year seen so far.
struct YearSpan {
  bool open;
  std::int32_t year;
  StepStamp first, last;
  std::int64_t steps;
  std::int64_t smallest_gap;  // minutes between consecutive steps; -1: one step
};

inline void year_span_clear(YearSpan* s) { *s = {}; }

// True when `step` belongs to another year than the open span: the span's
// year is then finished (its last step has passed) before the step is added.
inline bool year_span_ends(const YearSpan& s, const StepStamp& step) {
  return s.open && step.year != s.year;
}

// Adds a step to the span, starting it over when it is closed or ends here.
inline void year_span_add(YearSpan* s, const StepStamp& step) {
  if (!s->open || step.year != s->year) {
    *s = {true, step.year, step, step, 1, -1};
    return;
  }
  std::int64_t gap = step.minutes - s->last.minutes;
  if (s->smallest_gap < 0 || gap < s->smallest_gap) s->smallest_gap = gap;
  s->last = step;
  ++s->steps;
}

// A complete year: two steps or more, the first no more than one step
// interval (the smallest gap of the year) after 1 January 00:00 and the last
// no more than one before the next 1 January 00:00.
inline bool year_span_complete(const YearSpan& s) {
  if (!s.open || s.steps < 2) return false;
  return s.first.into_year <= s.smallest_gap &&
         s.last.year_length - s.last.into_year <= s.smallest_gap;
}

}  // namespace depthseries
