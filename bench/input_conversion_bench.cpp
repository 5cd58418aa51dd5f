// Converting the columns of a profile row: the free-form real fields (by the
// quick road, and by the grammar alone), the integer fields, and a whole row
// of thirteen fields; the C library's strtod as a yardstick. Field texts are
// the stand-in model's, cut at the columns the reader uses.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_files.h"
#include "profile/profile_reader.h"
#include "profile/row_fields.h"
#include "recordio/input/free_form.h"
#include "recordio/input/input.h"
#include "tests/support/profile_reference.h"

using namespace depthseries;

namespace {

// The columns of the row's fields (row_fields.h): of the reals, the first
// three are measured (depth, grtemp, water: the four contents share one form).

const std::vector<std::string>& rows() {
  static const std::vector<std::string> r = model_row_lines(200);
  return r;
}

// The quick path and the whole grammar, on the same column texts.
template <int (*Convert)(const char*, std::size_t, double*)>
void free_form_real(benchmark::State& state) {
  const RowField<double>& c = kRowRealFields[state.range(0)];
  const auto& r = rows();
  std::size_t i = 0;
  for (auto _ : state) {
    double v = 0;
    const char* text = r[i].data() + c.first - 1;
    if (Convert(text, static_cast<std::size_t>(c.width()), &v) != 0)
      state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(v);
    if (++i == r.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_FreeFormReal(benchmark::State& state) { free_form_real<convert_free_form>(state); }
void BM_FreeFormRealGrammar(benchmark::State& state) {
  free_form_real<convert_free_form_full>(state);
}
BENCHMARK(BM_FreeFormReal)->ArgName("column")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_FreeFormRealGrammar)->ArgName("column")->Arg(0)->Arg(1)->Arg(2);

// Yardstick: the C library on the same texts (it stops at the next blank).
void BM_Strtod(benchmark::State& state) {
  const RowField<double>& c = kRowRealFields[state.range(0)];
  const auto& r = rows();
  std::size_t i = 0;
  for (auto _ : state) {
    double v = std::strtod(r[i].data() + c.first - 1, nullptr);
    benchmark::DoNotOptimize(v);
    if (++i == r.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Strtod)->ArgName("column")->Arg(0)->Arg(1)->Arg(2);

// The five integer fields of a row, one after another.
void BM_IntegerFields(benchmark::State& state) {
  const auto& r = rows();
  std::size_t i = 0;
  for (auto _ : state) {
    for (const RowField<std::int32_t>& c : kRowIntegerFields) {
      int w = c.width();
      std::int32_t v;
      if (convert_integer_field(r[i].data() + c.first - 1, static_cast<std::size_t>(w), w, &v) != 0)
        state.SkipWithError("conversion failed");
      benchmark::DoNotOptimize(v);
    }
    if (++i == r.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_IntegerFields);

// Every field of a row, as the reader converts it.
void BM_ConvertNodeRow(benchmark::State& state) {
  const auto& r = rows();
  std::vector<std::string> lines;
  for (const std::string& s : r) lines.push_back(s.substr(0, kProfileLineLength));
  NodeRow row{};
  RowAccelerator learnt = unlearnt_row_accelerator();
  std::size_t i = 0;
  for (auto _ : state) {
    convert_node_row(lines[i].data(), &row, &learnt);
    benchmark::DoNotOptimize(row);
    if (++i == lines.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * 103);
}
BENCHMARK(BM_ConvertNodeRow);

}  // namespace
