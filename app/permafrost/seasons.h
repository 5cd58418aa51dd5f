// The onset of thaw and of freeze-up at a depth, the zero curtain between
// them, and the end of the freeze-back, from daily means. A season belongs
// to the year of the day it is counted from (the coldest day for the thaw,
// the warmest for the freeze-up) and runs until that day of the next year,
// or the end of the profile.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/permafrost/day_means.h"

namespace depthseries {

// Daily means within this of 0 °C are neither thawed nor frozen.
constexpr double kZeroCurtainBandK = 0.1;
// The days a run must last to mark an onset.
constexpr int kOnsetRunDays = 5;

// The first day of the first run of kOnsetRunDays consecutive days above
// +0.1 °C from the year's coldest day; none when that day is not below
// -0.1 °C or no run follows.
std::optional<DayDate> thaw_onset(const std::vector<DayMean>& days, std::int32_t year);

struct FreezeUp {
  std::optional<DayDate> onset;
  // Days within ±0.1 °C between the last day above +0.1 °C and the onset.
  std::optional<std::int64_t> zero_curtain_days;
};

// The same below -0.1 °C from the year's warmest day (which must be above
// +0.1 °C).
FreezeUp freeze_up(const std::vector<DayMean>& days, std::int32_t year);

// The first day from the year's warmest day (of the top node, which must
// be thawed) on which the first `nodes` nodes are all at or below 0 °C;
// none when nodes is 0.
std::optional<DayDate> freeze_back_end(const std::vector<DayMean>& days, std::int32_t year,
                                       int nodes);

}  // namespace depthseries
