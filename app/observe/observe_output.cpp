/*
 * Scores a model run against borehole observations per sensor depth and writes the scores as CSV.
 * ObserveOutput is called in order. load reads the observations and sizes the per-sensor state,
 * and open and begin start the scores file. Each step records the model interpolated at every
 * sensor depth. end turns both sides into daily means, matches the days and writes one row per
 * period. warn then reports what went unscored. All of these share the State behind state_.
 */
#include "app/observe/observe_output.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/observe/daily_means.h"
#include "app/observe/observations.h"
#include "app/observe/scores.h"
#include "app/output/csv_fields.h"
#include "app/output/output_file.h"
#include "recordio/ending/termination.h"

namespace depthseries {

namespace {

constexpr char kScoresHeader[] = "depth_m,period,n_days,bias_K,mae_K,rmse_K,r,sd_ratio,nse\n";

// The depth series' interpolation: each product, the sum and the quotient
// rounded on their own, and a sensor at a node takes the node's value.
double model_at(const ProfileBlock& block, int j, double depth) {
  const NodeRow& lower = block.rows[j];
  const NodeRow& upper = block.rows[j - 1];
  // Example: an upper node at 1 m with 270 K, a lower one at 2 m with 272 K and a sensor at 1.25 m
  // give d1 0.75 and d2 0.25, so (202.5 + 68) / 1 = 270.5 K.
  if (depth == lower.depth) return lower.grtemp;
  double d1 = lower.depth - depth;
  double d2 = depth - upper.depth;
  double dt = d1 + d2;
  double a = d1 * upper.grtemp;
  double b = d2 * lower.grtemp;
  double sum = a + b;
  return sum / dt;
}

int find_bracket(const ProfileBlock& block, int node_count, double target) {
  // Rows count from 1 at the top, so the first pair is rows 1 and 2. A target lying on a node is
  // bracketed, and 0 means no pair encloses it.
  for (int j = 2; j <= node_count; ++j)
    if (block.rows[j].depth >= target && block.rows[j - 1].depth <= target) return j;
  return 0;
}

void add_real(std::string* line, const std::optional<double>& v) {
  *line += ',';
  // An absent value leaves an empty field after the comma.
  if (!v) return;
  char field[kCsvRealMax];
  line->append(field, format_shortest_real(field, *v));
}

}  // namespace

struct ObserveOutput::State {
  Observations observations;
  OutputFile scores;
  // The model at each sensor depth, step by step (NaN: not bracketed).
  std::vector<std::int64_t> model_seconds;
  std::vector<std::vector<double>> model_kelvin;
  // A sensor counts as bracketed once any single step brackets it.
  std::vector<bool> bracketed;
  std::int64_t first_model = 0, last_model = 0;
  bool overlap_checked = false, any_overlap = false;
  double top = NAN, bottom = NAN;  // the first step's nodes
};

ObserveOutput::ObserveOutput(const ObserveOptions& options, OutputCommit* commit)
    : options_(options), commit_(commit), state_(std::make_unique<State>()) {}

ObserveOutput::~ObserveOutput() = default;

std::string ObserveOutput::load() {
  std::string bytes;
  ObservationError e = read_observation_bytes(options_.observations, &bytes);
  if (!e) e = parse_observations(bytes.data(), bytes.size(), &state_->observations);
  if (e) return describe_observation_error(options_.observations, e);
  const std::size_t sensors = state_->observations.series.size();
  state_->model_kelvin.assign(sensors, {});
  state_->bracketed.assign(sensors, false);
  return {};
}

OutputProblem ObserveOutput::open() {
  // "-" passes no name to prepare.
  const char* name = std::strcmp(options_.scores, "-") == 0 ? nullptr : options_.scores;
  if (OutputProblem p = state_->scores.prepare(name, kScoresUnit, commit_)) return p;
  return state_->scores.open();
}

OutputProblem ObserveOutput::begin(const ProfileHeader&) {
  // The size less one leaves out the terminating zero.
  return state_->scores.write(kScoresHeader, sizeof kScoresHeader - 1);
}

OutputProblem ObserveOutput::step(const Step& step) {
  State& s = *state_;
  // Only the first step fills top and bottom, which the warning reports.
  if (s.model_seconds.empty() && step.node_count >= 1) {
    s.top = step.block.rows[1].depth;
    s.bottom = step.block.rows[step.node_count].depth;
  }
  // Minutes become seconds and the model offset is subtracted, so that these times compare with
  // the observations' UTC seconds.
  s.model_seconds.push_back(step.time.minutes * 60 - options_.model_offset_seconds);
  const std::vector<ObservedSeries>& series = s.observations.series;
  for (std::size_t k = 0; k < series.size(); ++k) {
    int j = find_bracket(step.block, step.node_count, series[k].depth_m);
    if (j) s.bracketed[k] = true;
    s.model_kelvin[k].push_back(j ? model_at(step.block, j, series[k].depth_m) : NAN);
  }
  return {};
}

OutputProblem ObserveOutput::end() {
  State& s = *state_;
  std::string text;
  DailyMeans model, observed;
  MatchedDays days;
  if (!s.model_seconds.empty()) {
    s.first_model = s.model_seconds.front();
    s.last_model = s.model_seconds.back();
  }
  for (std::size_t k = 0; k < s.observations.series.size(); ++k) {
    const ObservedSeries& o = s.observations.series[k];
    // Overlap is checked for every sensor, bracketed or not, from its first and last times against
    // the model's.
    if (!o.seconds.empty() && !s.model_seconds.empty() && o.seconds.front() <= s.last_model &&
        o.seconds.back() >= s.first_model)
      s.any_overlap = true;
    // A sensor the model's nodes never bracket gets no scores.
    if (!s.bracketed[k]) continue;
    daily_means(s.model_seconds.data(), s.model_kelvin[k].data(), s.model_seconds.size(), &model);
    // Both daily means are computed afresh for each sensor; model, observed and days are reused
    // between sensors.
    daily_means(o.seconds.data(), o.kelvin.data(), o.seconds.size(), &observed);
    match_days(model, observed, options_.min_day_coverage, &days);
    char depth[kCsvRealMax];
    std::size_t depth_length = format_shortest_real(depth, o.depth_m);
    for (const Scores& r : score_periods(days)) {
      text.append(depth, depth_length);
      text += ',';
      text += r.period;
      text += ',';
      text += std::to_string(r.n_days);
      add_real(&text, r.bias_k);
      add_real(&text, r.mae_k);
      add_real(&text, r.rmse_k);
      add_real(&text, r.r);
      add_real(&text, r.sd_ratio);
      add_real(&text, r.nse);
      text += '\n';
    }
  }
  // Set before the write, so warn can report a missing overlap even when the write fails.
  s.overlap_checked = true;
  if (OutputProblem p = s.scores.write(text.data(), text.size())) return p;
  return s.scores.finish();
}

bool ObserveOutput::warn() const {
  const State& s = *state_;
  bool any = false;
  char line[400];
  for (std::size_t k = 0; k < s.observations.series.size(); ++k) {
    if (s.bracketed[k]) continue;
    any = true;
    char depth[kCsvRealMax], top[kCsvRealMax], bottom[kCsvRealMax];
    format_shortest_real(depth, s.observations.series[k].depth_m);
    if (s.model_seconds.empty()) {
      std::snprintf(line, sizeof line,
                    "warning: the sensor at %s m gets no scores: the profile holds no complete "
                    "time step",
                    depth);
    } else {
      format_shortest_real(top, s.top);
      format_shortest_real(bottom, s.bottom);
      std::snprintf(line, sizeof line,
                    "warning: the sensor at %s m gets no scores: no time step brackets it; the "
                    "profile's nodes run from %s m to %s m (first time step)",
                    depth, top, bottom);
    }
    write_tagged_line(line);
  }
  // The overlap warning needs end to have run and at least one model step.
  if (s.overlap_checked && !s.any_overlap && !s.model_seconds.empty()) {
    any = true;
    write_tagged_line(
        "warning: no observation falls within the model's time steps (in UTC): nothing is "
        "scored");
  }
  return any;
}

}  // namespace depthseries
