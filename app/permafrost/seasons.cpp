#include "app/permafrost/seasons.h"

#include <cmath>
#include <cstddef>

#include "profile/melting_point.h"

namespace depthseries {

namespace {

using Days = std::vector<DayMean>;

// The year's coldest (or warmest) day, the first of equals; none without a
// day that is a number.
std::optional<std::size_t> extreme(const Days& d, std::int32_t year, bool warmest) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (d[i].date.year != year || std::isnan(d[i].mean)) continue;
    if (!best || (warmest ? d[i].mean > d[*best].mean : d[i].mean < d[*best].mean)) best = i;
  }
  return best;
}

// The season counted from the extreme day of `year` ends at that of the
// year after, or at the first day past that year, or with the days.
std::size_t season_end(const Days& d, std::int32_t year, bool warmest) {
  if (std::optional<std::size_t> next = extreme(d, year + 1, warmest)) return *next;
  std::size_t i = 0;
  while (i < d.size() && d[i].date.year <= year + 1) ++i;
  return i;
}

bool thawed(double mean) { return mean > kMeltingPointK + kZeroCurtainBandK; }
bool frozen(double mean) { return mean < kMeltingPointK - kZeroCurtainBandK; }
// Within ±0.1 °C, edges included: what is neither thawed nor frozen, so that
// a mean at +0.1 °C is in the band (|mean - 273.15| rounds above 0.1 there).
bool in_band(double mean) { return !std::isnan(mean) && !thawed(mean) && !frozen(mean); }

// A run of kOnsetRunDays consecutive days from day i, each thawed (or frozen).
bool run_at(const Days& d, std::size_t i, bool thaw) {
  for (std::size_t m = 0; m < static_cast<std::size_t>(kOnsetRunDays); ++m) {
    std::size_t k = i + m;
    if (k >= d.size() || d[k].day != d[i].day + static_cast<std::int64_t>(m)) return false;
    if (!(thaw ? thawed(d[k].mean) : frozen(d[k].mean))) return false;
  }
  return true;
}

std::optional<std::size_t> first_run(const Days& d, std::size_t from, std::size_t end, bool thaw) {
  for (std::size_t i = from; i < end; ++i)
    if (run_at(d, i, thaw)) return i;
  return std::nullopt;
}

}  // namespace

std::optional<DayDate> thaw_onset(const Days& d, std::int32_t year) {
  std::optional<std::size_t> start = extreme(d, year, false);
  if (!start || !frozen(d[*start].mean)) return std::nullopt;
  std::optional<std::size_t> i = first_run(d, *start, season_end(d, year, false), true);
  if (!i) return std::nullopt;
  return d[*i].date;
}

FreezeUp freeze_up(const Days& d, std::int32_t year) {
  std::optional<std::size_t> start = extreme(d, year, true);
  if (!start || !thawed(d[*start].mean)) return {};
  std::optional<std::size_t> onset = first_run(d, *start, season_end(d, year, true), false);
  if (!onset) return {};
  std::size_t last_thawed = *start;
  for (std::size_t i = *start; i < *onset; ++i)
    if (thawed(d[i].mean)) last_thawed = i;
  std::int64_t curtain = 0;
  for (std::size_t i = last_thawed + 1; i < *onset; ++i)
    if (in_band(d[i].mean)) ++curtain;
  return {d[*onset].date, curtain};
}

std::optional<DayDate> freeze_back_end(const Days& d, std::int32_t year, int nodes) {
  if (nodes <= 0) return std::nullopt;
  std::optional<std::size_t> start = extreme(d, year, true);
  if (!start || !(d[*start].mean > kMeltingPointK)) return std::nullopt;
  std::size_t end = season_end(d, year, true);
  for (std::size_t i = *start; i < end; ++i)
    if (d[i].frozen_nodes >= nodes) return d[i].date;
  return std::nullopt;
}

}  // namespace depthseries
