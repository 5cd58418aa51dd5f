#include "app/permafrost/products_pass.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "app/permafrost/active_layer.h"
#include "app/permafrost/product_csv.h"
#include "app/permafrost/thaw_depth.h"
#include "app/permafrost/yearly_stats.h"
#include "recordio/channel/channel.h"

namespace depthseries {

namespace {

constexpr char kThawHeader[] = "time,thaw_depth_m,reached_bottom";
constexpr char kActiveLayerHeader[] = "year,active_layer_m,time,reached_bottom";
constexpr char kYearlyHeader[] = "year,depth_m,min_K,mean_K,max_K,steps_above_0C";

struct ProductsState {
  bool thaw, active_layer, yearly;
  ActiveLayerState layer;
  const double* depths;  // the step's, in the order given
  int depth_count;
  bool year_open;
  std::int32_t year;
  YearlyStats stats[kTargetDepthsMax];
};

ProductsState state;

void write_active_layer_year(const ActiveLayerYear& y) {
  CsvLine line;
  csv_clear(&line);
  csv_integer(&line, y.year);
  csv_real(&line, y.thickness_m);
  csv_time(&line, y.at_year, y.at_day, y.at_hour, y.at_minute);
  csv_integer(&line, y.reached_bottom ? 1 : 0);
  csv_line(kActiveLayerUnit, line.text, line.length);
}

// One line per depth that was bracketed in the year, in the order given.
void write_yearly_lines() {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  for (int k = 0; k < state.depth_count; ++k) {
    const YearlyStats& s = state.stats[k];
    if (!yearly_has_steps(s)) continue;
    // A step that is not a number leaves no honest minimum or maximum either.
    bool whole = s.steps_nan == 0;
    CsvLine line;
    csv_clear(&line);
    csv_integer(&line, state.year);
    csv_real(&line, state.depths[k]);
    csv_real(&line, whole ? s.min_k : nan);
    csv_real(&line, yearly_mean(s));
    csv_real(&line, whole ? s.max_k : nan);
    csv_integer(&line, s.steps_above);
    csv_line(kYearlyUnit, line.text, line.length);
  }
}

void start_yearly_year(std::int32_t year) {
  state.year_open = true;
  state.year = year;
  for (int k = 0; k < state.depth_count; ++k) yearly_reset(&state.stats[k]);
}

void write_header(int unit, const char* text) { csv_line(unit, text, std::strlen(text)); }

}  // namespace

bool products_requested(const ProductFiles& files) {
  return files.thaw[0] || files.active_layer[0] || files.yearly[0];
}

OutputProblem ProductsOutput::open() {
  const ProductFiles& files = files_;
  state.thaw = files.thaw[0] != '\0';
  state.active_layer = files.active_layer[0] != '\0';
  state.yearly = files.yearly[0] != '\0';
  if (state.thaw) csv_open(kThawUnit, files.thaw);
  if (state.active_layer) csv_open(kActiveLayerUnit, files.active_layer);
  if (state.yearly) csv_open(kYearlyUnit, files.yearly);
  return {};
}

OutputProblem ProductsOutput::begin(const ProfileHeader&) {
  state.depths = nullptr;
  state.depth_count = 0;
  state.year_open = false;
  active_layer_start(&state.layer);
  if (state.thaw) write_header(kThawUnit, kThawHeader);
  if (state.active_layer) write_header(kActiveLayerUnit, kActiveLayerHeader);
  if (state.yearly) write_header(kYearlyUnit, kYearlyHeader);
  return {};
}

OutputProblem ProductsOutput::step(const Step& step) {
  const NodeRow& top = step.top;
  std::int32_t year = step.calendar_year;
  state.depths = step.depths;
  state.depth_count = step.depth_count;
  if (state.thaw || state.active_layer) {
    ThawDepth thaw = thaw_depth(step.block, step.node_count);
    if (state.thaw) {
      CsvLine line;
      csv_clear(&line);
      csv_time(&line, top.year, top.day_of_year, top.hour, top.minute);
      csv_real(&line, thaw.depth_m);
      csv_integer(&line, thaw.reached_bottom ? 1 : 0);
      csv_line(kThawUnit, line.text, line.length);
    }
    ActiveLayerYear finished;
    if (state.active_layer && active_layer_step(&state.layer, year, top, thaw, &finished))
      write_active_layer_year(finished);
  }
  if (state.yearly) {
    if (state.year_open && state.year != year) write_yearly_lines();
    if (!state.year_open || state.year != year) start_yearly_year(year);
    for (int k = 0; k < state.depth_count; ++k)
      if (step.found[k]) yearly_add(&state.stats[k], step.samples[k].grtemp);
  }
  return {};
}

OutputProblem ProductsOutput::end() {
  ActiveLayerYear finished;
  if (state.active_layer && active_layer_finish(&state.layer, &finished))
    write_active_layer_year(finished);
  if (state.yearly && state.year_open) write_yearly_lines();
  if (state.thaw) close_channel(kThawUnit);
  if (state.active_layer) close_channel(kActiveLayerUnit);
  if (state.yearly) close_channel(kYearlyUnit);
  return {};
}

}  // namespace depthseries
