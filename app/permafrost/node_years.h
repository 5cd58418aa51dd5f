// Per-node running values of the open calendar year (minimum, maximum, sum)
// and the envelope of the year before: everything the thaw front and the
// yearly products of the whole profile need, flat in the profile's length.
#pragma once

#include <cstdint>
#include <vector>

#include "profile/running_stats.h"

namespace depthseries {

struct NodeYears {
  int nodes;
  std::vector<double> depth;         // of the latest step, top node first
  std::vector<RunningStats> year;    // of the open year
  std::vector<double> previous_max;  // the year before's maximum, per node
  bool previous_present;             // the profile holds the year before the open one
};

void node_years_begin(NodeYears* y, int nodes);

// One step of the open year (n nodes, at most the count given to begin).
void node_years_add(NodeYears* y, const double* depth, const double* kelvin, int n);

// The open year `finished` is over and `next` starts: the finished envelope
// becomes the year before when `next` follows it directly.
void node_years_roll(NodeYears* y, std::int32_t finished, std::int32_t next);

// The open year's maximum, minimum, mean and range (maximum - minimum) per
// node, NaN at a node where a step was not a number.
void node_years_max(const NodeYears& y, std::vector<double>* out);
void node_years_min(const NodeYears& y, std::vector<double>* out);
void node_years_mean(const NodeYears& y, std::vector<double>* out);
void node_years_range(const NodeYears& y, std::vector<double>* out);

}  // namespace depthseries
