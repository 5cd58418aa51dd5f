#include "app/permafrost/products_pass.h"

#include <cstring>
#include <vector>

#include "app/permafrost/permafrost_products.h"
#include "app/permafrost/product_csv.h"
#include "app/permafrost/step_time.h"
#include "profile/depth_search.h"
#include "recordio/channel/channel.h"

namespace depthseries {

namespace {

constexpr char kThawHeader[] = "time,thaw_depth_m,reached_bottom,surface_frozen";
constexpr char kActiveLayerHeader[] =
    "year,active_layer_m,reached_bottom,max_thaw_m,max_thaw_time,first_time,last_time,steps,"
    "complete";
constexpr char kYearlyHeader[] =
    "year,depth_m,min_K,mean_K,max_K,steps_above_0C,range_K,steps,thawing_degree_days,"
    "freezing_degree_days,first_time,last_time,complete";
constexpr char kPermafrostHeader[] = "year,permafrost_table_m,zaa_m,magt_K,complete";

void add_time(CsvLine* line, const StepStamp& t) {
  csv_time(line, t.row_year, t.row_day, t.row_hour, t.row_minute);
}

// An empty field where the value does not exist.
void add_optional(CsvLine* line, const std::optional<double>& v) {
  if (v)
    csv_real(line, *v);
  else
    csv_text(line, "");
}

// The rows of the requested files, as CSV lines.
class CsvProducts final : public ProductSink {
 public:
  bool want_thaw, want_active_layer, want_yearly, want_permafrost;

  void thaw(const ThawRow& r) override {
    if (!want_thaw) return;
    CsvLine line;
    csv_clear(&line);
    add_time(&line, r.time);
    csv_real(&line, r.thaw.depth_m);
    csv_integer(&line, r.thaw.reached_bottom ? 1 : 0);
    csv_integer(&line, r.surface_frozen ? 1 : 0);
    csv_line(kThawUnit, line.text, line.length);
  }

  void active_layer(const ActiveLayerRow& r) override {
    if (!want_active_layer) return;
    CsvLine line;
    csv_clear(&line);
    csv_integer(&line, r.year);
    csv_real(&line, r.layer.thickness_m);
    csv_integer(&line, r.layer.reached_bottom ? 1 : 0);
    if (r.max_thaw.seen) {
      csv_real(&line, r.max_thaw.depth_m);
      add_time(&line, r.max_thaw.at);
    } else {
      csv_text(&line, "nan");
      csv_text(&line, "");
    }
    add_span(&line, *r.span);
    csv_line(kActiveLayerUnit, line.text, line.length);
  }

  void yearly(const YearlyRow& r) override {
    if (!want_yearly) return;
    const YearlyStats& s = *r.stats;
    double min = running_min(s.temperature), max = running_max(s.temperature);
    CsvLine line;
    csv_clear(&line);
    csv_integer(&line, r.year);
    csv_real(&line, r.depth_m);
    csv_real(&line, min);
    csv_real(&line, running_mean(s.temperature));
    csv_real(&line, max);
    csv_integer(&line, s.steps_above);
    csv_real(&line, max - min);
    csv_integer(&line, s.span.steps);
    csv_real(&line, s.thawing_degree_days);
    csv_real(&line, s.freezing_degree_days);
    add_time(&line, s.span.first);
    add_time(&line, s.span.last);
    csv_integer(&line, year_span_complete(s.span) ? 1 : 0);
    csv_line(kYearlyUnit, line.text, line.length);
  }

  void permafrost(const PermafrostRow& r) override {
    if (!want_permafrost) return;
    CsvLine line;
    csv_clear(&line);
    csv_integer(&line, r.year);
    add_optional(&line, r.table_m);
    add_optional(&line, r.zaa_m);
    add_optional(&line, r.magt_k);
    csv_integer(&line, r.complete ? 1 : 0);
    csv_line(kPermafrostUnit, line.text, line.length);
  }

 private:
  static void add_span(CsvLine* line, const YearSpan& s) {
    add_time(line, s.first);
    add_time(line, s.last);
    csv_integer(line, s.steps);
    csv_integer(line, year_span_complete(s) ? 1 : 0);
  }
};

struct ProductsState {
  CsvProducts csv;
  double zaa_threshold_k;
  double depths[kTargetDepthsMax];
  int depth_count;
  bool begun;
  PermafrostProducts products;
  // One step's values as the products take them.
  std::vector<double> node_depth, node_kelvin;
  double sample_kelvin[kTargetDepthsMax];
  bool bracketed[kTargetDepthsMax];
};

ProductsState state;

void write_header(int unit, const char* text) { csv_line(unit, text, std::strlen(text)); }

}  // namespace

bool products_requested(const ProductFiles& files) {
  return files.thaw[0] || files.active_layer[0] || files.yearly[0] || files.permafrost[0];
}

void products_open(const ProductFiles& files) {
  state.csv.want_thaw = files.thaw[0] != '\0';
  state.csv.want_active_layer = files.active_layer[0] != '\0';
  state.csv.want_yearly = files.yearly[0] != '\0';
  state.csv.want_permafrost = files.permafrost[0] != '\0';
  state.zaa_threshold_k = files.zaa_threshold_k;
  if (state.csv.want_thaw) csv_open(kThawUnit, files.thaw);
  if (state.csv.want_active_layer) csv_open(kActiveLayerUnit, files.active_layer);
  if (state.csv.want_yearly) csv_open(kYearlyUnit, files.yearly);
  if (state.csv.want_permafrost) csv_open(kPermafrostUnit, files.permafrost);
}

void products_begin(const double* depths, int depth_count) {
  if (depth_count > kTargetDepthsMax) depth_count = kTargetDepthsMax;
  state.depth_count = depth_count;
  for (int k = 0; k < depth_count; ++k) state.depths[k] = depths[k];
  // The node count is that of the first block.
  state.begun = false;
  if (state.csv.want_thaw) write_header(kThawUnit, kThawHeader);
  if (state.csv.want_active_layer) write_header(kActiveLayerUnit, kActiveLayerHeader);
  if (state.csv.want_yearly) write_header(kYearlyUnit, kYearlyHeader);
  if (state.csv.want_permafrost) write_header(kPermafrostUnit, kPermafrostHeader);
}

void products_block(ProfileBlock& block, int node_count) {
  if (!state.begun) {
    state.begun = true;
    state.node_depth.resize(static_cast<std::size_t>(node_count));
    state.node_kelvin.resize(static_cast<std::size_t>(node_count));
    permafrost_begin(&state.products, &state.csv, node_count, state.depths, state.depth_count,
                     state.zaa_threshold_k);
  }
  int n = node_count < static_cast<int>(state.node_depth.size())
              ? node_count
              : static_cast<int>(state.node_depth.size());
  for (int j = 0; j < n; ++j) {
    state.node_depth[static_cast<std::size_t>(j)] = block.rows[j + 1].depth;
    state.node_kelvin[static_cast<std::size_t>(j)] = block.rows[j + 1].grtemp;
  }
  DepthSample sample;
  for (int k = 0; k < state.depth_count; ++k) {
    state.bracketed[k] = find_depth_sample(block, node_count, state.depths[k], &sample);
    state.sample_kelvin[k] = state.bracketed[k] ? sample.grtemp : 0.0;
  }
  permafrost_step(&state.products, step_stamp(block.rows[1]), state.node_depth.data(),
                  state.node_kelvin.data(), n, state.sample_kelvin, state.bracketed);
}

void products_end() {
  if (state.begun) permafrost_end(&state.products);
  if (state.csv.want_thaw) close_channel(kThawUnit);
  if (state.csv.want_active_layer) close_channel(kActiveLayerUnit);
  if (state.csv.want_yearly) close_channel(kYearlyUnit);
  if (state.csv.want_permafrost) close_channel(kPermafrostUnit);
}

}  // namespace depthseries
