// The active-layer thickness of a calendar year, read from the year's
// maximum envelope, and the year's deepest thaw front beside it.
#pragma once

#include "app/permafrost/thaw_depth.h"
#include "profile/year_span.h"

namespace depthseries {

struct ActiveLayer {
  double thickness_m;   // NaN when a temperature it depends on is not a number
  bool reached_bottom;  // every node's maximum above the melting point
};

// From the envelope (each node's maximum over the year, nodes 0..n-1, top
// first): 0 when the top node's is at or below the melting point; else the
// first crossing going down, interpolated; the deepest node's depth with
// reached_bottom when there is none.
ActiveLayer active_layer_thickness(const double* depth, const double* envelope_max, int n);

// The deepest thaw front of a year and the first step that had it.
struct MaxThaw {
  bool seen;  // a step of the year had a thaw depth that is a number
  double depth_m;
  StepStamp at;
};

void max_thaw_clear(MaxThaw* m);
void max_thaw_add(MaxThaw* m, ThawDepth thaw, const StepStamp& at);

}  // namespace depthseries
