// The depth of seasonal freezing and the talik of a year, from the year's
// minimum and maximum envelopes and the permafrost table: where the ground
// that thaws and freezes every year ends when a layer between it and the
// permafrost no longer freezes.
#pragma once

#include <optional>

#include "app/permafrost/active_layer.h"

namespace depthseries {

struct SeasonalFrost {
  std::optional<double>
      freeze_m;  // depth of seasonal freezing; none when the ground does not freeze
  bool talik;
  std::optional<double> talik_top_m, talik_bottom_m;
  // The active layer of the year: the envelope's, the depth of seasonal
  // freezing in a talik year, none when a talik reaches the surface.
  std::optional<ActiveLayer> layer;
  // Nodes from the top that the seasonal frost freezes before it reaches
  // the permafrost table or the talik's top; 0 when there is none to reach.
  int freeze_back_nodes;
};

// Nodes 0..n-1, top first: the year's minimum and maximum per node, and the
// year before's maximum (null when the profile does not hold that year).
// `envelope_layer` is the active layer read from the maximum envelope.
// `whole_year`: the year is complete. The minimum of part of a year is not
// the year's, so only a complete year tells a talik; the permafrost table
// (and the freeze-back to it) does not wait for one.
//
// The seasonal frost is the layer at or below 0 °C in the minimum envelope
// reached from the surface; its depth is the first rise of the minimum above
// 0 °C going down. A talik is a layer whose minimum (so its maximum too)
// stays above 0 °C above the permafrost table: from that rise (or from the
// surface when the top node's minimum is above 0 °C) to the first fall of
// the minimum below it. Where the seasonal frost joins the permafrost (no
// rise above the table), the depth of seasonal freezing is the active layer.
SeasonalFrost seasonal_frost(const double* depth, const double* year_min, const double* year_max,
                             const double* before_max, int n, ActiveLayer envelope_layer,
                             bool whole_year);

}  // namespace depthseries
