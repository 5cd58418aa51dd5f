#include "app/permafrost/active_layer.h"

#include <cmath>
#include <limits>

namespace depthseries {

namespace {

void open_year(ActiveLayerState* s, std::int32_t year, const NodeRow& row) {
  s->open = true;
  s->has_depth = false;
  s->current = {year,     std::numeric_limits<double>::quiet_NaN(),
                row.year, row.day_of_year,
                row.hour, row.minute,
                false};
}

}  // namespace

void active_layer_start(ActiveLayerState* s) {
  s->open = false;
  s->has_depth = false;
  s->current = {};
}

bool active_layer_step(ActiveLayerState* s, std::int32_t year, const NodeRow& row, ThawDepth thaw,
                       ActiveLayerYear* finished) {
  bool ended = false;
  if (s->open && s->current.year != year) {
    *finished = s->current;
    ended = true;
  }
  if (!s->open || ended) open_year(s, year, row);
  if (std::isnan(thaw.depth_m)) return ended;
  // Strictly deeper only: the first step at the maximum keeps its time.
  if (!s->has_depth || thaw.depth_m > s->current.thickness_m) {
    s->has_depth = true;
    s->current.thickness_m = thaw.depth_m;
    s->current.at_year = row.year;
    s->current.at_day = row.day_of_year;
    s->current.at_hour = row.hour;
    s->current.at_minute = row.minute;
    s->current.reached_bottom = thaw.reached_bottom;
  }
  return ended;
}

bool active_layer_finish(ActiveLayerState* s, ActiveLayerYear* finished) {
  if (!s->open) return false;
  *finished = s->current;
  s->open = false;
  return true;
}

}  // namespace depthseries
