#include "app/permafrost/seasonal_frost.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "app/permafrost/level_crossing.h"
#include "profile/melting_point.h"

namespace depthseries {

namespace {

// The first node at or below the melting point in the larger of both years'
// maxima: the top of the permafrost; -1 without permafrost or the year
// before, n + 1 when a value is not a number.
int permafrost_node(const double* year_max, const double* before_max, int n) {
  if (!before_max) return -1;
  for (int i = 0; i < n; ++i) {
    double a = year_max[i], b = before_max[i];
    if (std::isnan(a) || std::isnan(b)) return n + 1;
    if ((a > b ? a : b) <= kMeltingPointK) return i;
  }
  return -1;
}

// The first fall of v to the melting point going down from node `from`
// (whose value is above it); the deepest node's depth when there is none.
double fall_from(const double* z, const double* v, int n, int from) {
  Crossing c = first_fall(z + from, v + from, n - from, kMeltingPointK);
  return c.depth_m;
}

}  // namespace

SeasonalFrost seasonal_frost(const double* z, const double* year_min, const double* year_max,
                             const double* before_max, int n, ActiveLayer envelope_layer,
                             bool whole_year) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  SeasonalFrost s{std::nullopt, false, std::nullopt, std::nullopt, envelope_layer, 0};
  if (n <= 0) return s;
  for (int i = 0; i < n; ++i)
    if (std::isnan(year_min[i])) {
      s.freeze_m = nan;
      return s;
    }
  int table = permafrost_node(year_max, before_max, n);
  if (table > n) {
    s.freeze_m = nan;
    return s;
  }
  // The first node whose minimum stays above the melting point.
  int rise = 0;
  while (rise < n && year_min[rise] <= kMeltingPointK) ++rise;
  bool above_table = rise < n && table > rise;
  if (rise == 0) {
    // The ground does not freeze: with permafrost below, a talik from the surface.
    if (table > 0 && whole_year) {
      s.talik = true;
      s.talik_top_m = 0.0;
      s.talik_bottom_m = fall_from(z, year_min, n, 0);
      s.layer.reset();
    }
    return s;
  }
  if (above_table) {
    double top =
        crossing_depth(z[rise - 1], z[rise], year_min[rise - 1], year_min[rise], kMeltingPointK);
    s.freeze_m = top;
    if (!whole_year) {
      // Not a talik year: the freeze-back still reaches for the table.
      s.freeze_back_nodes = table;
      return s;
    }
    s.talik = true;
    s.talik_top_m = top;
    s.talik_bottom_m = fall_from(z, year_min, n, rise);
    s.layer = ActiveLayer{top, false};
    s.freeze_back_nodes = rise;
    return s;
  }
  if (table < 0 && rise < n) {
    // No permafrost below: seasonal frost alone, down to the rise.
    s.freeze_m =
        crossing_depth(z[rise - 1], z[rise], year_min[rise - 1], year_min[rise], kMeltingPointK);
    return s;
  }
  // The seasonal frost joins the permafrost (or frozen ground to the bottom).
  s.freeze_m = envelope_layer.thickness_m;
  s.freeze_back_nodes = table > 0 ? table : 0;
  return s;
}

}  // namespace depthseries
