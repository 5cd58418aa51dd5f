/*
 * Writes the permafrost products as CSV files. open prepares and opens each requested file, and
 * begin writes the header lines. Each step copies the step's nodes and bracketed samples into flat
 * arrays for the permafrost products, and end closes the years still open and finishes the files.
 * The products hand rows back through CsvProducts, which formats each row into a CsvLine and
 * writes it to its product's file. The products cannot hear of write failures, so the first
 * problem is latched in CsvProducts and returned by begin, step and end. The products are set up
 * on the first step, which supplies the node count and depths.
 */
#include "app/permafrost/products_pass.h"

#include <cstring>
#include <vector>

#include "app/permafrost/permafrost_products.h"
#include "app/permafrost/product_csv.h"
#include "profile/calendar.h"

namespace depthseries {

namespace {

// Each header's columns must match, in order, the fields the matching sink method appends below;
// changing one needs the other.
constexpr char kThawHeader[] =
    "time,thaw_depth_m,reached_bottom,surface_frozen,surface_thaw_m,talik_bottom_m";
constexpr char kActiveLayerHeader[] =
    "year,active_layer_m,reached_bottom,max_thaw_m,max_thaw_time,first_time,last_time,steps,"
    "complete,coverage,longest_gap_days";
constexpr char kYearlyHeader[] =
    "year,depth_m,min_K,mean_K,max_K,steps_above_0C,range_K,steps,thawing_degree_days,"
    "freezing_degree_days,first_time,last_time,complete,coverage,longest_gap_days,thaw_onset,"
    "freeze_onset,zero_curtain_days";
constexpr char kPermafrostHeader[] =
    "year,permafrost_table_m,zaa_m,magt_K,complete,coverage,longest_gap_days,seasonal_freeze_m,"
    "talik,talik_top_m,talik_bottom_m,freeze_back_end";

void add_time(CsvLine* line, const StepStamp& t) {
  csv_time(line, t.row_year, t.row_day, t.row_hour, t.row_minute);
}

// An ISO date, or an empty field where the day does not occur.
void add_date(CsvLine* line, const std::optional<DayDate>& d) {
  if (!d) {
    csv_text(line, "");
    return;
  }
  char field[kIsoTimeMax];
  format_iso_time(field, d->year, d->day_of_year, 0, 0);
  field[10] = '\0';  // the date part of YYYY-MM-DDT00:00
  csv_text(line, field);
}

// An empty field where the value does not exist.
void add_optional(CsvLine* line, const std::optional<double>& v) {
  if (v)
    csv_real(line, *v);
  else
    csv_text(line, "");
}

// kProductKinds counts the kinds and sizes every table indexed by them; the order must agree with
// kProducts and the names array in open.
enum ProductKind { kThaw, kActiveLayer, kYearly, kPermafrost, kProductKinds };

// Each product file's header line and the unit that names it.
constexpr struct {
  const char* header;
  int unit;
} kProducts[kProductKinds] = {{kThawHeader, kThawUnit},
                              {kActiveLayerHeader, kActiveLayerUnit},
                              {kYearlyHeader, kYearlyUnit},
                              {kPermafrostHeader, kPermafrostUnit}};

struct ProductFile {
  // Set in open from a non-empty name; an unwanted product's sink method returns before formatting
  // anything.
  bool wanted = false;
  OutputFile file;
};

// The rows of the requested files, as CSV lines, each file through its
// output file. The products call the sink with no way to hear back: the
// first write problem is kept here and handed to the pass at the step.
class CsvProducts final : public ProductSink {
 public:
  ProductFile files[kProductKinds];
  // Empty until the first failed write; once set it stays, since put no longer writes.
  OutputProblem problem;

  void put(ProductKind kind, const CsvLine& line) {
    // After a failure every later line, header or row, is dropped, so the problem reported is the
    // first one.
    if (problem) return;
    problem = csv_put_line(&files[kind].file, line);
  }

  void thaw(const ThawRow& r) override {
    if (!files[kThaw].wanted) return;
    CsvLine line;
    csv_clear(&line);
    add_time(&line, r.time);
    csv_real(&line, r.thaw.depth_m);
    csv_integer(&line, r.thaw.reached_bottom ? 1 : 0);
    csv_integer(&line, r.surface_frozen ? 1 : 0);
    csv_real(&line, r.surface_thaw_m);
    add_optional(&line, r.talik_bottom_m);
    put(kThaw, line);
  }

  void active_layer(const ActiveLayerRow& r) override {
    if (!files[kActiveLayer].wanted) return;
    CsvLine line;
    csv_clear(&line);
    csv_integer(&line, r.year);
    // Without a layer, the thickness field is left empty and reached_bottom is written as 0.
    add_optional(&line, r.layer ? std::optional<double>(r.layer->thickness_m) : std::nullopt);
    csv_integer(&line, r.layer && r.layer->reached_bottom ? 1 : 0);
    if (r.max_thaw.seen) {
      csv_real(&line, r.max_thaw.depth_m);
      add_time(&line, r.max_thaw.at);
    } else {
      // With no maximum thaw seen, the depth is written as nan and its time left empty, so the row
      // keeps its column count.
      csv_text(&line, "nan");
      csv_text(&line, "");
    }
    add_time(&line, r.span->first);
    add_time(&line, r.span->last);
    csv_integer(&line, r.span->steps);
    csv_integer(&line, r.complete ? 1 : 0);
    add_cover(&line, r.cover);
    put(kActiveLayer, line);
  }

  void yearly(const YearlyRow& r) override {
    if (!files[kYearly].wanted) return;
    const YearlyStats& s = *r.stats;
    // The range column is max minus min of these running extremes, e.g. 270.0 K and 275.5 K give
    // 5.5.
    double min = running_min(s.temperature), max = running_max(s.temperature);
    CsvLine line;
    csv_clear(&line);
    csv_integer(&line, r.year);
    csv_real(&line, r.depth_m);
    csv_real(&line, min);
    csv_real(&line, r.mean_k);
    csv_real(&line, max);
    csv_integer(&line, s.steps_above);
    csv_real(&line, max - min);
    csv_integer(&line, s.span.steps);
    csv_real(&line, s.thawing_degree_days);
    csv_real(&line, s.freezing_degree_days);
    add_time(&line, s.span.first);
    add_time(&line, s.span.last);
    csv_integer(&line, r.complete ? 1 : 0);
    add_cover(&line, r.cover);
    add_date(&line, r.thaw_onset);
    add_date(&line, r.freeze_onset);
    // No count means an empty field, keeping the columns aligned.
    if (r.zero_curtain_days)
      csv_integer(&line, *r.zero_curtain_days);
    else
      csv_text(&line, "");
    put(kYearly, line);
  }

  void permafrost(const PermafrostRow& r) override {
    if (!files[kPermafrost].wanted) return;
    CsvLine line;
    csv_clear(&line);
    csv_integer(&line, r.year);
    add_optional(&line, r.table_m);
    add_optional(&line, r.zaa_m);
    add_optional(&line, r.magt_k);
    csv_integer(&line, r.complete ? 1 : 0);
    add_cover(&line, r.cover);
    const SeasonalFrost& f = r.frost;
    add_optional(&line, f.freeze_m);
    csv_integer(&line, f.talik ? 1 : 0);
    add_optional(&line, f.talik_top_m);
    add_optional(&line, f.talik_bottom_m);
    add_date(&line, r.freeze_back_end);
    put(kPermafrost, line);
  }

 private:
  static void add_cover(CsvLine* line, const YearCover& c) {
    csv_real(line, c.coverage);
    csv_real(line, c.longest_gap_days);
  }
};

// "-" is standard output.
const char* target_name(const char* name) {
  // The name "-" becomes nullptr for prepare; any other name passes through unchanged.
  return std::strcmp(name, kStandardOutputName) == 0 ? nullptr : name;
}

}  // namespace

struct ProductsOutput::State {
  CsvProducts csv;
  // Copied from the product files in open and handed to the products when they are set up on the
  // first step.
  double zaa_threshold_k = 0;
  double min_coverage = 0;
  bool begun = false;  // with the first step, which gives the node count and the depths
  PermafrostProducts products;
  // One step's values as the products take them.
  std::vector<double> node_depth, node_kelvin;
  // Fixed at kTargetDepthsMax entries; step clamps the depth count so these are never indexed past
  // it.
  double sample_kelvin[kTargetDepthsMax];
  bool bracketed[kTargetDepthsMax];
};

// Keeps a reference to files, which must outlive this output; open reads the names and thresholds
// from it.
ProductsOutput::ProductsOutput(const ProductFiles& files, OutputCommit* commit)
    : files_(files), commit_(commit), state_(std::make_unique<State>()) {}

ProductsOutput::~ProductsOutput() = default;

bool products_requested(const ProductFiles& files) {
  // A product is requested when its name is non-empty, so only the first byte of each name is
  // checked.
  return files.thaw[0] || files.active_layer[0] || files.yearly[0] || files.permafrost[0];
}

OutputProblem ProductsOutput::open() {
  const ProductFiles& files = files_;
  State& state = *state_;
  state.zaa_threshold_k = files.zaa_threshold_k;
  state.min_coverage = files.min_coverage;
  const char* names[kProductKinds] = {files.thaw, files.active_layer, files.yearly,
                                      files.permafrost};
  for (int k = 0; k < kProductKinds; ++k) {
    ProductFile& f = state.csv.files[k];
    f.wanted = names[k][0] != '\0';
    if (!f.wanted) continue;
    // Each file is prepared, then opened; the first failure returns at once and leaves the later
    // files unopened.
    if (OutputProblem p = f.file.prepare(target_name(names[k]), kProducts[k].unit, commit_))
      return p;
    if (OutputProblem p = f.file.open()) return p;
  }
  return {};
}

OutputProblem ProductsOutput::begin(const ProfileHeader&) {
  State& state = *state_;
  // Resetting begun makes the next step set the products up again from its nodes and depths.
  state.begun = false;
  CsvProducts& csv = state.csv;
  for (int k = 0; k < kProductKinds; ++k) {
    if (!csv.files[k].wanted) continue;
    CsvLine line;
    csv_clear(&line);
    csv_text(&line, kProducts[k].header);
    // Headers go through put, so a failed header write latches like any row and is returned just
    // below.
    csv.put(static_cast<ProductKind>(k), line);
  }
  return csv.problem;
}

// The step's nodes and samples copied into the plain arrays the products take.
OutputProblem ProductsOutput::step(const Step& step) {
  State& state = *state_;
  // e.g. 12 depths with a limit of 8 passes only the first 8 on, so the fixed sample arrays are
  // not overrun.
  const int depth_count = step.depth_count < kTargetDepthsMax ? step.depth_count : kTargetDepthsMax;
  if (!state.begun) {
    state.begun = true;
    // Sized once, from the first step; later steps reuse these arrays.
    state.node_depth.resize(static_cast<std::size_t>(step.node_count));
    state.node_kelvin.resize(static_cast<std::size_t>(step.node_count));
    permafrost_begin(&state.products, &state.csv, step.node_count, step.depths, depth_count,
                     state.zaa_threshold_k, state.min_coverage);
  }
  // A later step with more nodes than the first is cut to the first step's count; one with fewer
  // passes only its own.
  int n = step.node_count < static_cast<int>(state.node_depth.size())
              ? step.node_count
              : static_cast<int>(state.node_depth.size());
  for (int j = 0; j < n; ++j) {
    // Node j is read from block row j + 1; row 0 is never taken as a node.
    state.node_depth[static_cast<std::size_t>(j)] = step.block.rows[j + 1].depth;
    state.node_kelvin[static_cast<std::size_t>(j)] = step.block.rows[j + 1].grtemp;
  }
  for (int k = 0; k < depth_count; ++k) {
    state.bracketed[k] = step.found[k];
    // An unbracketed depth carries 0.0, with false in bracketed marking it as no sample.
    state.sample_kelvin[k] = step.found[k] ? step.samples[k].grtemp : 0.0;
  }
  permafrost_step(&state.products, step.time, state.node_depth.data(), state.node_kelvin.data(), n,
                  state.sample_kelvin, state.bracketed);
  return state.csv.problem;
}

OutputProblem ProductsOutput::end() {
  State& state = *state_;
  CsvProducts& csv = state.csv;
  // With no step taken, the products were never set up and there are no years to close.
  if (state.begun) permafrost_end(&state.products);
  // A latched write problem returns before any file is finished.
  if (csv.problem) return csv.problem;
  // Files are finished in product order; the first failure stops the rest.
  for (ProductFile& f : csv.files)
    if (f.wanted)
      if (OutputProblem p = f.file.finish()) return p;
  return {};
}

}  // namespace depthseries
