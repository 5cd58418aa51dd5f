/*
 * Keeps one RunningStats per node for the open year, plus the year before's maxima. It returns
 * per-node max, min, mean or range vectors sized to the node count. begin sizes everything, add
 * feeds each step, and roll saves the maxima and clears the stats at a year boundary.
 */
#include "app/permafrost/node_years.h"

#include <cstddef>
#include <limits>

namespace depthseries {

void node_years_begin(NodeYears* y, int nodes) {
  // A negative node count becomes 0, which leaves every vector empty.
  std::size_t n = static_cast<std::size_t>(nodes > 0 ? nodes : 0);
  y->nodes = static_cast<int>(n);
  y->depth.assign(n, 0.0);
  y->year.resize(n);
  for (RunningStats& s : y->year) running_clear(&s);
  // These stay NaN until a roll into a directly following year stores maxima.
  y->previous_max.assign(n, std::numeric_limits<double>::quiet_NaN());
  y->previous_present = false;
}

void node_years_add(NodeYears* y, const double* depth, const double* kelvin, int n) {
  // Nodes past the count given to begin are ignored.
  if (n > y->nodes) n = y->nodes;
  for (int i = 0; i < n; ++i) {
    std::size_t k = static_cast<std::size_t>(i);
    y->depth[k] = depth[i];
    running_add(&y->year[k], kelvin[i]);
  }
}

void node_years_roll(NodeYears* y, std::int32_t finished, std::int32_t next) {
  // Years 5 then 7 leave previous_present false, and the older previous_max is left in place but
  // not marked present.
  y->previous_present = next == finished + 1;
  // The maxima are read before the clear below wipes them.
  if (y->previous_present) node_years_max(*y, &y->previous_max);
  for (RunningStats& s : y->year) running_clear(&s);
}

void node_years_max(const NodeYears& y, std::vector<double>* out) {
  out->resize(y.year.size());
  for (std::size_t k = 0; k < y.year.size(); ++k) (*out)[k] = running_max(y.year[k]);
}

void node_years_min(const NodeYears& y, std::vector<double>* out) {
  out->resize(y.year.size());
  for (std::size_t k = 0; k < y.year.size(); ++k) (*out)[k] = running_min(y.year[k]);
}

void node_years_mean(const NodeYears& y, std::vector<double>* out) {
  out->resize(y.year.size());
  for (std::size_t k = 0; k < y.year.size(); ++k) (*out)[k] = running_mean(y.year[k]);
}

void node_years_range(const NodeYears& y, std::vector<double>* out) {
  out->resize(y.year.size());
  // A NaN in either the maximum or the minimum makes the node's range NaN.
  for (std::size_t k = 0; k < y.year.size(); ++k)
    (*out)[k] = running_max(y.year[k]) - running_min(y.year[k]);
}

}  // namespace depthseries
