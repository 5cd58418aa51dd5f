/*
 * Works out, for each calendar year of the profile, whether the permafrost products found a talik
 * and at what depths. talik_years_step copies each step's node depths and temperatures into the
 * products. The products call back active_layer, which adds one entry for the year with its span
 * in seconds, and permafrost, which marks that entry with the talik. talik_years_finish ends the
 * products, and talik_in and any_talik then search the collected entries.
 */
#include "app/plot/talik_years.h"

#include <cstddef>

#include "app/permafrost/year_weights.h"
#include "app/permafrost/zero_amplitude.h"

namespace depthseries {

void TalikYears::active_layer(const ActiveLayerRow& row) {
  const StepStamp& first = row.span->first;
  // The step's minute count less the minutes already into the year gives the year's first minute,
  // and times 60 gives seconds. For example, minutes 1500 and into_year 60 give 1440 minutes,
  // which is 86400 s.
  double start = 60.0 * static_cast<double>(first.minutes - first.into_year);
  years.push_back(
      {row.year, start, start + 60.0 * static_cast<double>(first.year_length), false, 0.0, 0.0});
}

void TalikYears::permafrost(const PermafrostRow& row) {
  const SeasonalFrost& f = row.frost;
  // A talik is recorded only with both bounds present; otherwise the year's entry keeps talik
  // false and zero depths.
  if (!f.talik || !f.talik_top_m || !f.talik_bottom_m) return;
  // Every entry with the matching year is marked, not only the first one.
  for (TalikYear& y : years)
    if (y.year == row.year) {
      y.talik = true;
      y.top_m = *f.talik_top_m;
      y.bottom_m = *f.talik_bottom_m;
    }
}

void talik_years_step(TalikYears* t, const ProfileBlock& block, int node_count,
                      const StepStamp& time) {
  // Runs only on the first step: the buffers are sized to that step's node count and the products
  // begin. talik_years_finish clears begun so that the next profile starts afresh.
  if (!t->begun) {
    t->begun = true;
    t->years.clear();
    t->depth.assign(static_cast<std::size_t>(node_count), 0.0);
    t->kelvin.assign(static_cast<std::size_t>(node_count), 0.0);
    // No requested depths: only the nodes' rows are wanted.
    permafrost_begin(&t->products, t, node_count, nullptr, 0, kZeroAmplitudeThresholdK,
                     kDefaultMinCoverage);
  }
  // Capped at the buffer size set on the first step, so a later step with more nodes never writes
  // past it.
  int n = node_count < static_cast<int>(t->depth.size()) ? node_count
                                                         : static_cast<int>(t->depth.size());
  for (int j = 0; j < n; ++j) {
    // Node rows start at index 1 in the block.
    t->depth[static_cast<std::size_t>(j)] = block.rows[j + 1].depth;
    t->kelvin[static_cast<std::size_t>(j)] = block.rows[j + 1].grtemp;
  }
  permafrost_step(&t->products, time, t->depth.data(), t->kelvin.data(), n, nullptr, nullptr);
}

void talik_years_finish(TalikYears* t) {
  if (t->begun) permafrost_end(&t->products);
  t->begun = false;
}

const TalikYear* talik_in(const TalikYears& t, std::int32_t year) {
  for (const TalikYear& y : t.years)
    if (y.year == year && y.talik) return &y;
  return nullptr;
}

bool any_talik(const TalikYears& t) {
  for (const TalikYear& y : t.years)
    if (y.talik) return true;
  return false;
}

}  // namespace depthseries
