/*
 * Pairs the model's and the observations' daily means day by day, keeping the days both cover
 * enough, then scores the pairs for the whole record, each UTC year and each season. match_days
 * fills MatchedDays in ascending day order, and score_periods relies on that order to bound its
 * year loop.
 */
#include "app/observe/scores.h"

#include <cmath>

namespace depthseries {

namespace {

// The year and month of a day since 1970-01-01 (proleptic Gregorian).
void civil_from_days(std::int64_t z, std::int64_t* year, int* month) {
  // Years are counted from March here, so the leap day ends a year; January and February then
  // belong to the next civil year, which the last line adds.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = yoe + era * 400 + (*month <= 2 ? 1 : 0);
}

// Every figure stays empty when no day is chosen. Example: model 2,4 against observed 1,3 gives
// bias, MAE and RMSE 1, r 1, sd_ratio 1 and nse 1 - 2/2 = 0; observations that do not vary leave
// r, sd_ratio and nse empty.
Scores score(const char* period, const MatchedDays& d, const std::vector<std::size_t>& at) {
  Scores s;
  s.period = period;
  s.n_days = static_cast<long long>(at.size());
  if (at.empty()) return s;
  const double n = static_cast<double>(at.size());
  double sum_m = 0, sum_o = 0, sum_e = 0, sum_abs = 0, sum_sq = 0;
  for (std::size_t k : at) {
    double e = d.model[k] - d.observed[k];
    sum_m += d.model[k];
    sum_o += d.observed[k];
    sum_e += e;
    sum_abs += std::fabs(e);
    sum_sq += e * e;
  }
  const double mean_m = sum_m / n, mean_o = sum_o / n;
  double ss_m = 0, ss_o = 0, cross = 0;
  for (std::size_t k : at) {
    double dm = d.model[k] - mean_m, dobs = d.observed[k] - mean_o;
    ss_m += dm * dm;
    ss_o += dobs * dobs;
    cross += dm * dobs;
  }
  s.bias_k = sum_e / n;
  s.mae_k = sum_abs / n;
  s.rmse_k = std::sqrt(sum_sq / n);
  if (ss_o > 0) {
    s.sd_ratio = std::sqrt(ss_m / ss_o);
    s.nse = 1.0 - sum_sq / ss_o;
    if (ss_m > 0) s.r = cross / std::sqrt(ss_m * ss_o);
  }
  return s;
}

}  // namespace

void match_days(const DailyMeans& m, const DailyMeans& o, double min_cover, MatchedDays* out) {
  out->day.clear();
  out->model.clear();
  out->observed.clear();
  for (std::size_t k = 0; k < o.mean.size(); ++k) {
    std::int64_t day = o.first_day + static_cast<std::int64_t>(k);
    // The observed day's index in the model's series: observed first day 10 at k 0 with model
    // first day 8 gives j 2. Days outside the model's span are skipped.
    std::int64_t j = day - m.first_day;
    if (j < 0 || j >= static_cast<std::int64_t>(m.mean.size())) continue;
    std::size_t mj = static_cast<std::size_t>(j);
    if (o.cover[k] < min_cover || m.cover[mj] < min_cover) continue;
    // A day with no cover at all has no mean, whatever the threshold.
    if (o.cover[k] <= 0 || m.cover[mj] <= 0) continue;
    out->day.push_back(day);
    out->model.push_back(m.mean[mj]);
    out->observed.push_back(o.mean[k]);
  }
}

std::vector<Scores> score_periods(const MatchedDays& d) {
  std::vector<Scores> rows;
  std::vector<std::size_t> all(d.day.size());
  std::vector<std::int64_t> years(d.day.size());
  std::vector<std::size_t> season[4];
  for (std::size_t k = 0; k < d.day.size(); ++k) {
    all[k] = k;
    int month;
    civil_from_days(d.day[k], &years[k], &month);
    // December opens the winter: DJF 0, MAM 1, JJA 2, SON 3.
    season[(month % 12) / 3].push_back(k);
  }
  rows.push_back(score("all", d, all));
  if (!d.day.empty()) {
    // Every year from the first to the last matched day gets a row, with n_days 0 where none of
    // its days matched.
    for (std::int64_t y = years.front(); y <= years.back(); ++y) {
      std::vector<std::size_t> at;
      for (std::size_t k = 0; k < d.day.size(); ++k)
        if (years[k] == y) at.push_back(k);
      rows.push_back(score(std::to_string(y).c_str(), d, at));
    }
  }
  static const char* const kSeasons[4] = {"DJF", "MAM", "JJA", "SON"};
  for (int s = 0; s < 4; ++s) rows.push_back(score(kSeasons[s], d, season[s]));
  return rows;
}

}  // namespace depthseries
