// Every permafrost product of one pass, fed step by step with plain values:
// the step's time, its node depths and temperatures, and the temperature at
// each requested depth. Finished rows go to a sink: a thaw row per step, the
// yearly rows once a year's last step has passed (at the next year's first
// step or at the end). Memory stays flat in the profile's length: per node
// and per depth running values, and the step before for its degree days.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/permafrost/active_layer.h"
#include "app/permafrost/day_means.h"
#include "app/permafrost/node_years.h"
#include "app/permafrost/seasonal_frost.h"
#include "app/permafrost/thaw_depth.h"
#include "app/permafrost/year_weights.h"
#include "app/permafrost/yearly_stats.h"
#include "profile/year_span.h"

namespace depthseries {

struct ThawRow {
  StepStamp time;
  ThawDepth thaw;
  bool surface_frozen;                   // the top node at or below 0 °C over a thaw depth above 0
  double surface_thaw_m;                 // the thaw front from the surface down
  std::optional<double> talik_bottom_m;  // under a layer unfrozen for a year
};

struct ActiveLayerRow {
  std::int32_t year;
  std::optional<ActiveLayer> layer;  // none when a talik reaches the surface
  MaxThaw max_thaw;
  const YearSpan* span;  // the year's steps
  YearCover cover;
  bool complete;  // the year's ends and its coverage
};

struct YearlyRow {
  std::int32_t year;
  double depth_m;
  const YearlyStats* stats;
  double mean_k;  // weighted by time where the year's intervals differ
  YearCover cover;
  bool complete;
  std::optional<DayDate> thaw_onset, freeze_onset;
  std::optional<std::int64_t> zero_curtain_days;
};

struct PermafrostRow {
  std::int32_t year;
  std::optional<double> table_m, zaa_m, magt_k;
  bool complete;
  YearCover cover;
  SeasonalFrost frost;
  std::optional<DayDate> freeze_back_end;
};

class ProductSink {
 public:
  virtual void thaw(const ThawRow& row) = 0;
  virtual void active_layer(const ActiveLayerRow& row) = 0;
  virtual void yearly(const YearlyRow& row) = 0;
  virtual void permafrost(const PermafrostRow& row) = 0;

 protected:
  ~ProductSink() = default;
};

// A year's rows that wait for the freeze season that starts in it: they are
// written when the next year is over, or at the end.
struct PendingYearly {
  bool present;
  YearlyStats stats;
  YearlyRow row;
};

struct PermafrostProducts {
  ProductSink* sink;
  double zaa_threshold_k;
  double min_coverage;         // the share of a year its steps must cover to be complete
  std::vector<double> depths;  // the requested depths
  NodeYears nodes;
  YearSpan span;  // the open year's steps
  MaxThaw max_thaw;
  std::vector<YearlyStats> at_depth;
  YearWeights node_weights;                // of the year's steps, per node
  std::vector<YearWeights> depth_weights;  // of the steps that bracket each depth
  std::vector<double> node_kelvin;         // one step's nodes, not a number past its count
  // Per node, the latest step at or below 0 °C (kNeverFrozen: none), for a
  // talik seen at a step: a layer that has not frozen for a year.
  std::vector<std::int64_t> last_frozen;
  std::int64_t first_minutes;        // the profile's first step
  DayMeans node_days;                // daily means of the nodes
  std::vector<DayMeans> depth_days;  // of each depth
  std::vector<PendingYearly> pending_yearly;
  bool pending;  // a year's yearly and permafrost rows wait
  PermafrostRow pending_permafrost;
  // The step before, whose degree days wait for the time of the next step.
  bool held;
  std::int64_t held_minutes;
  double last_gap_days;
  std::vector<double> held_kelvin;
  std::vector<char> held_bracketed;
  std::vector<double> scratch_a, scratch_b, scratch_c, scratch_d;
};

void permafrost_begin(PermafrostProducts* p, ProductSink* sink, int node_count,
                      const double* depths, int depth_count, double zaa_threshold_k,
                      double min_coverage);

// One step: nodes 0..n-1 (top first); at requested depth k the temperature
// sample_kelvin[k], when bracketed[k].
void permafrost_step(PermafrostProducts* p, const StepStamp& time, const double* depth,
                     const double* kelvin, int n, const double* sample_kelvin,
                     const bool* bracketed);

// The end of the profile: the open year's rows.
void permafrost_end(PermafrostProducts* p);

}  // namespace depthseries
