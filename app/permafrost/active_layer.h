// The active-layer thickness of each calendar year: the deepest thaw of the
// year, when it first happened, and whether it reached the profile's bottom.
#pragma once

#include <cstdint>

#include "app/permafrost/thaw_depth.h"
#include "profile/profile_types.h"

namespace depthseries {

struct ActiveLayerYear {
  std::int32_t year;
  double thickness_m;  // NaN when no step of the year had a thaw depth
  std::int32_t at_year, at_day, at_hour, at_minute;  // the row's time fields
  bool reached_bottom;
};

struct ActiveLayerState {
  bool open;       // a year is being gathered
  bool has_depth;  // the open year has seen a thaw depth that is a number
  ActiveLayerYear current;
};

void active_layer_start(ActiveLayerState* s);

// Adds one step of calendar year `year` (the row gives its time fields).
// When the step starts another year, the year it ends is put in *finished
// and true returned.
bool active_layer_step(ActiveLayerState* s, std::int32_t year, const NodeRow& row, ThawDepth thaw,
                       ActiveLayerYear* finished);

// The year still open at the end of the profile, if any.
bool active_layer_finish(ActiveLayerState* s, ActiveLayerYear* finished);

}  // namespace depthseries
