/*
 * Reads a year's active-layer thickness from the first fall of its maximum envelope to the melting
 * point. It also keeps the year's deepest thaw front together with the first step that reached it.
 */
#include "app/permafrost/active_layer.h"

#include <cmath>
#include <limits>

#include "app/permafrost/level_crossing.h"

namespace depthseries {

ActiveLayer active_layer_thickness(const double* depth, const double* envelope_max, int n) {
  Crossing c = first_fall(depth, envelope_max, n, kMeltingPointK);
  switch (c.kind) {
    case Fall::kAtTop:
      return {0.0, false};
    case Fall::kBetween:
      return {c.depth_m, false};
    case Fall::kNever:
      return {c.depth_m, true};
    // kUnknown means a NaN at or above the crossing, and it becomes a NaN thickness.
    case Fall::kUnknown:
      break;
  }
  return {std::numeric_limits<double>::quiet_NaN(), false};
}

void max_thaw_clear(MaxThaw* m) { *m = {}; }

void max_thaw_add(MaxThaw* m, ThawDepth thaw, const StepStamp& at) {
  // NaN thaw depths are skipped, so they never become the maximum.
  if (std::isnan(thaw.depth_m)) return;
  // Strictly deeper only: the first step at the maximum keeps its time.
  if (m->seen && !(thaw.depth_m > m->depth_m)) return;
  *m = {true, thaw.depth_m, at};
}

}  // namespace depthseries
