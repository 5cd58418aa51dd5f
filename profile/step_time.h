// The time of a profile time step, as the products and pictures use it.
#pragma once

#include <cstdint>

#include "profile/profile_types.h"
#include "profile/year_span.h"

namespace depthseries {

// Minutes since 1970-01-01 00:00 of a row's year, day of year, hour and
// minute; hours and minutes past their range carry into the next day.
std::int64_t step_minutes(const NodeRow& row);

// The step's time, the calendar year it falls in once such carries are
// applied (hour 24 of 31 December belongs to the next year), and its place
// in that year.
StepStamp step_stamp(const NodeRow& row);

}  // namespace depthseries
