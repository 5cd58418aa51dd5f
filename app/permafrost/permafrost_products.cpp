/*
 * Drives every permafrost product from a stream of steps. Each step updates per-node and per-depth
 * running values and emits a thaw row at once. The step's depth temperatures are held until the
 * next step's time gives their duration for degree days. At a new calendar year, the finished
 * year's active-layer row is written at once. Its yearly and permafrost rows wait until the
 * following year closes, because onsets, zero curtain and freeze-back read the days after the
 * year. permafrost_begin must come first; permafrost_end settles the last held step and flushes
 * both years.
 */
#include "app/permafrost/permafrost_products.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "app/permafrost/level_crossing.h"
#include "app/permafrost/permafrost_table.h"
#include "app/permafrost/seasons.h"
#include "app/permafrost/zero_amplitude.h"

namespace depthseries {

namespace {

constexpr double kMinutesPerDay = 1440.0;
// The span a layer must stay above 0 °C to count as a talik.
constexpr std::int64_t kMinutesPerYear = 365 * 1440;
// Marks a node with no step at or below the melting point yet.
constexpr std::int64_t kNeverFrozen = INT64_MIN;

// Below the deepest node above `stayed_frozen` that has not been at or below
// 0 °C for a year, the first fall of the step's temperature to 0 °C: the
// base of a talik; none when no such node.
std::optional<double> talik_bottom(const PermafrostProducts& p, const StepStamp& time,
                                   const double* depth, const double* kelvin, int n,
                                   int stayed_frozen) {
  // Without permafrost below, unfrozen ground is no talik.
  if (stayed_frozen >= n) return std::nullopt;
  // The search goes upward from the node just above stayed_frozen, so the deepest qualifying node
  // wins.
  for (int j = stayed_frozen - 1; j >= 0; --j) {
    std::int64_t since = p.last_frozen[static_cast<std::size_t>(j)];
    // A node never frozen counts as unfrozen since the profile's first step.
    if (since == kNeverFrozen) since = p.first_minutes;
    if (std::isnan(kelvin[j]) || time.minutes - since < kMinutesPerYear) continue;
    for (int i = j; i + 1 < n; ++i) {
      // A NaN below the talik gives a NaN depth rather than skipping that node.
      if (std::isnan(kelvin[i + 1])) return std::numeric_limits<double>::quiet_NaN();
      if (kelvin[i + 1] <= kMeltingPointK)
        return crossing_depth(depth[i], depth[i + 1], kelvin[i], kelvin[i + 1], kMeltingPointK);
    }
    // With no fall to 0 °C below the talik, the deepest node's depth is used.
    return depth[n - 1];
  }
  return std::nullopt;
}

// The held step's degree days, now that it is known how long it held.
void settle_held(PermafrostProducts* p, double days) {
  // Only depths the held step bracketed get degree days.
  for (std::size_t k = 0; k < p->depths.size(); ++k)
    if (p->held_bracketed[k]) yearly_hold(&p->at_depth[k], p->held_kelvin[k], days);
}

bool complete(const PermafrostProducts& p, const YearSpan& span, const YearCover& cover) {
  return year_span_complete(span) && cover.coverage >= p.min_coverage;
}

// The waiting year's rows, now that the days after its freeze season are in.
void write_pending(PermafrostProducts* p) {
  // The flag is cleared first, so the second call in permafrost_end writes nothing twice.
  if (!p->pending) return;
  p->pending = false;
  std::int32_t year = p->pending_permafrost.year;
  for (std::size_t k = 0; k < p->pending_yearly.size(); ++k) {
    PendingYearly& w = p->pending_yearly[k];
    if (!w.present) continue;
    const std::vector<DayMean>& days = p->depth_days[k].days;
    // The row points at the stats copy kept with it, which lives until the next finish_year.
    w.row.stats = &w.stats;
    // The days still cover this year and the next, because dropping happens only after writing.
    w.row.thaw_onset = thaw_onset(days, year);
    FreezeUp f = freeze_up(days, year);
    w.row.freeze_onset = f.onset;
    w.row.zero_curtain_days = f.zero_curtain_days;
    p->sink->yearly(w.row);
  }
  PermafrostRow& row = p->pending_permafrost;
  row.freeze_back_end = freeze_back_end(p->node_days.days, year, row.frost.freeze_back_nodes);
  p->sink->permafrost(row);
}

void finish_year(PermafrostProducts* p) {
  // The finished year's last day is closed first, so the onsets and freeze-back can see it.
  day_means_close(&p->node_days);
  for (DayMeans& d : p->depth_days) day_means_close(&d);
  write_pending(p);
  // Days before the year being finished are no longer needed. That year's own days stay for its
  // pending rows.
  day_means_drop_before(&p->node_days, p->span.year);
  for (DayMeans& d : p->depth_days) day_means_drop_before(&d, p->span.year);
  // A depth with no bracketed step this year writes no yearly row next time.
  for (PendingYearly& w : p->pending_yearly) w.present = false;
  const NodeYears& y = p->nodes;
  int n = y.nodes;
  std::vector<double>& max = p->scratch_a;
  node_years_max(y, &max);
  std::vector<double>& min = p->scratch_d;
  node_years_min(y, &min);
  YearCover cover = weights_cover(p->node_weights);
  bool whole = complete(*p, p->span, cover);
  // The minimum of part of a year is not the year's: a talik is read from a
  // complete year only.
  SeasonalFrost frost = seasonal_frost(
      y.depth.data(), min.data(), max.data(), y.previous_present ? y.previous_max.data() : nullptr,
      n, active_layer_thickness(y.depth.data(), max.data(), n), whole);
  p->sink->active_layer({p->span.year, frost.layer, p->max_thaw, &p->span, cover, whole});
  for (std::size_t k = 0; k < p->depths.size(); ++k) {
    const YearlyStats& s = p->at_depth[k];
    // A depth that had no bracketed step this year gets no row.
    if (!s.span.open) continue;
    YearCover c = weights_cover(p->depth_weights[k]);
    // With regular intervals the plain mean is the time mean; otherwise it is weighted by time.
    double mean = c.regular ? running_mean(s.temperature) : weights_mean(p->depth_weights[k], c, 0);
    PendingYearly& w = p->pending_yearly[k];
    w.present = true;
    w.stats = s;
    w.row = {p->span.year, p->depths[k], nullptr,     mean, c, complete(*p, s.span, c),
             std::nullopt, std::nullopt, std::nullopt};
  }
  PermafrostRow& row = p->pending_permafrost;
  // freeze_back_end stays empty until write_pending, after the next year is in.
  row = {p->span.year, std::nullopt, std::nullopt, std::nullopt, whole, cover, frost, std::nullopt};
  // The permafrost table compares two consecutive years' maxima, so it needs the year before.
  if (y.previous_present)
    row.table_m = permafrost_table(y.depth.data(), max.data(), y.previous_max.data(), n);
  std::vector<double>& range = p->scratch_b;
  std::vector<double>& mean = p->scratch_c;
  node_years_range(y, &range);
  node_years_mean(y, &mean);
  // MAGT is a mean over time: weighted where the year's intervals differ.
  if (!cover.regular)
    for (int i = 0; i < n; ++i)
      mean[static_cast<std::size_t>(i)] = weights_mean(p->node_weights, cover, i);
  ZeroAmplitude zaa =
      zero_amplitude(y.depth.data(), range.data(), mean.data(), n, p->zaa_threshold_k);
  row.zaa_m = zaa.depth_m;
  row.magt_k = zaa.magt_k;
  // The rows wait for the next year's days, or for permafrost_end.
  p->pending = true;
}

void start_year(PermafrostProducts* p) {
  // The node stats are not cleared here; node_years_roll clears them.
  max_thaw_clear(&p->max_thaw);
  for (YearlyStats& s : p->at_depth) yearly_clear(&s);
  weights_clear(&p->node_weights);
  for (YearWeights& w : p->depth_weights) weights_clear(&w);
}

}  // namespace

void permafrost_begin(PermafrostProducts* p, ProductSink* sink, int node_count,
                      const double* depths, int depth_count, double zaa_threshold_k,
                      double min_coverage) {
  // A negative depth count becomes 0.
  std::size_t d = static_cast<std::size_t>(depth_count > 0 ? depth_count : 0);
  p->sink = sink;
  p->zaa_threshold_k = zaa_threshold_k;
  p->min_coverage = min_coverage;
  p->depths.assign(depths, depths + d);
  node_years_begin(&p->nodes, node_count);
  weights_begin(&p->node_weights, p->nodes.nodes);
  p->depth_weights.resize(d);
  for (YearWeights& w : p->depth_weights) weights_begin(&w, 1);
  p->node_kelvin.assign(static_cast<std::size_t>(p->nodes.nodes), 0.0);
  p->last_frozen.assign(static_cast<std::size_t>(p->nodes.nodes), kNeverFrozen);
  day_means_begin(&p->node_days, p->nodes.nodes);
  p->depth_days.resize(d);
  for (DayMeans& m : p->depth_days) day_means_begin(&m, 1);
  p->pending_yearly.assign(d, PendingYearly{});
  p->pending = false;
  p->first_minutes = 0;
  year_span_clear(&p->span);
  p->at_depth.resize(d);
  // This runs after at_depth is sized, so every depth's stats start cleared.
  start_year(p);
  p->held = false;
  p->held_minutes = 0;
  p->last_gap_days = 0.0;
  p->held_kelvin.assign(d, 0.0);
  p->held_bracketed.assign(d, 0);
}

void permafrost_step(PermafrostProducts* p, const StepStamp& time, const double* depth,
                     const double* kelvin, int n, const double* sample_kelvin,
                     const bool* bracketed) {
  // The held step's degree days are settled before any year change, so they go to the held step's
  // year. Example: held at minute 1440, now at 2880, gives 1 day.
  if (p->held) {
    p->last_gap_days = static_cast<double>(time.minutes - p->held_minutes) / kMinutesPerDay;
    settle_held(p, p->last_gap_days);
  }
  // The year is checked before adding, so the finished year excludes this step.
  if (year_span_ends(p->span, time)) {
    finish_year(p);
    node_years_roll(&p->nodes, p->span.year, time.year);
    start_year(p);
  }
  year_span_add(&p->span, time);
  node_years_add(&p->nodes, depth, kelvin, n);
  // Padding with NaN keeps the per-node weights and daily means at a fixed width.
  for (int i = 0; i < p->nodes.nodes; ++i)
    p->node_kelvin[static_cast<std::size_t>(i)] =
        i < n ? kelvin[i] : std::numeric_limits<double>::quiet_NaN();
  weights_add(&p->node_weights, time, p->node_kelvin.data());
  day_means_add(&p->node_days, time, p->node_kelvin.data());
  // This runs only for a step with no step held before it, which gives the profile's first step.
  if (!p->held) p->first_minutes = time.minutes;
  for (int i = 0; i < n && i < p->nodes.nodes; ++i)
    if (kelvin[i] <= kMeltingPointK) p->last_frozen[static_cast<std::size_t>(i)] = time.minutes;
  ThawDepth thaw = thaw_depth(p->nodes, depth, kelvin, n);
  bool surface_frozen = n > 0 && kelvin[0] <= kMeltingPointK && thaw.depth_m > 0.0;
  // m limits the arrays to the node count given to begin.
  int m = n < p->nodes.nodes ? n : p->nodes.nodes;
  // The talik is read after last_frozen includes this step.
  p->sink->thaw({time, thaw, surface_frozen, surface_thaw(depth, kelvin, m),
                 talik_bottom(*p, time, depth, kelvin, m, first_stayed_frozen(p->nodes, m))});
  max_thaw_add(&p->max_thaw, thaw, time);
  for (std::size_t k = 0; k < p->depths.size(); ++k) {
    // The sample is held whether or not it is bracketed, so settle_held can test the flag.
    p->held_bracketed[k] = bracketed[k];
    p->held_kelvin[k] = sample_kelvin[k];
    if (!bracketed[k]) continue;
    yearly_add(&p->at_depth[k], time, sample_kelvin[k]);
    weights_add(&p->depth_weights[k], time, &sample_kelvin[k]);
    day_means_add(&p->depth_days[k], time, &sample_kelvin[k]);
  }
  p->held = true;
  p->held_minutes = time.minutes;
}

void permafrost_end(PermafrostProducts* p) {
  // With no step at all, nothing is written.
  if (!p->held) return;
  // The last step holds for the gap before it (none after a single step).
  settle_held(p, p->last_gap_days);
  finish_year(p);
  // Nothing later will flush the year just finished, so it is written here.
  write_pending(p);
  p->held = false;
  year_span_clear(&p->span);
}

}  // namespace depthseries
