// The scores of a model against observations at one sensor depth, on the
// days both sides cover well enough: for the whole record, each calendar
// year (UTC) and each season (DJF, MAM, JJA, SON, pooled over the years).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/observe/daily_means.h"

namespace depthseries {

struct Scores {
  std::string period;  // "all", "2001", "DJF", ...
  long long n_days = 0;
  // Empty where undefined: every one with no day; r, sd_ratio and nse where
  // the observations (or, for r, the model) do not vary.
  std::optional<double> bias_k, mae_k, rmse_k, r, sd_ratio, nse;
};

// The matched days: those both sides cover at least `min_cover` of.
struct MatchedDays {
  std::vector<std::int64_t> day;  // days since 1970-01-01
  std::vector<double> model, observed;
};

void match_days(const DailyMeans& model, const DailyMeans& observed, double min_cover,
                MatchedDays* out);

// "all", then the years from the first to the last matched day (none when
// no day matched), then DJF, MAM, JJA, SON.
std::vector<Scores> score_periods(const MatchedDays& days);

}  // namespace depthseries
