// Output field editing of the data record's fields: I5, F9.3 and E12.4 with
// exact decimal digits, against the C library's formatting of the same
// values as a yardstick.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "recordio/output/output.h"

using namespace depthseries;

namespace {

// Values in the ranges of a depth series: depths and temperatures for F9.3,
// contents from 1e-6 to 0.5 for E12.4.
std::vector<double> values(bool contents) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> v(4096);
  for (double& x : v)
    x = contents ? std::pow(10.0, -6.0 * unit(rng)) * 0.5 : 250.0 + 50.0 * unit(rng);
  return v;
}

void BM_EditInteger(benchmark::State& state) {
  char out[8];
  std::int32_t i = 0;
  for (auto _ : state) {
    edit_integer(1990 + (i & 63), 5, out);
    benchmark::DoNotOptimize(out);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditInteger);

constexpr int EDIT_OUT_SIZE = 32;

// One real editor on the values it meets in a data record.
template <int (*Edit)(double, int, int, char*), int W, int D, bool CONTENTS>
void edit_real(benchmark::State& state) {
  std::vector<double> v = values(CONTENTS);
  char out[EDIT_OUT_SIZE];
  std::size_t i = 0;
  for (auto _ : state) {
    Edit(v[i], W, D, out);
    benchmark::DoNotOptimize(out);
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_EditFixed(benchmark::State& state) { edit_real<edit_fixed, 9, 3, false>(state); }
void BM_EditExponent(benchmark::State& state) { edit_real<edit_exponent, 12, 4, true>(state); }
BENCHMARK(BM_EditFixed);
BENCHMARK(BM_EditExponent);

// Yardstick: the C library's own formatting of the same fields.
int snprintf_fixed(double v, int w, int d, char* out) {
  return std::snprintf(out, EDIT_OUT_SIZE, "%*.*f", w, d, v);
}
int snprintf_exponent(double v, int w, int d, char* out) {
  return std::snprintf(out, EDIT_OUT_SIZE, "%*.*E", w, d, v);
}
void BM_SnprintfFixed(benchmark::State& state) { edit_real<snprintf_fixed, 9, 3, false>(state); }
void BM_SnprintfExponent(benchmark::State& state) {
  edit_real<snprintf_exponent, 12, 4, true>(state);
}
BENCHMARK(BM_SnprintfFixed);
BENCHMARK(BM_SnprintfExponent);

}  // namespace
