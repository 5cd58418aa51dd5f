// The records of a profile file and of a depth series file.
#pragma once

#include <cstdint>

namespace depthseries {

constexpr int kProfileBlockRows = 1000;
constexpr int kProfileLineLength = 101;   // only the first 101 columns count
constexpr int kProfileSkippedLineLength = 120;

struct ProfileHeader {
  std::int32_t node_count;
  std::int32_t freq_id;
};

struct NodeRow {
  std::int32_t year, julian_day, hour, minute, node_no;
  char uscs[2];
  double depth, grtemp, water, ice, water_ice, vapor;
  char ft_flag;
};

// Rows are indexed from 1: element 0 is never used.
struct ProfileBlock {
  NodeRow rows[kProfileBlockRows + 1];
};

struct DepthSample {
  std::int32_t year, julian_day, hour, minute;
  char uscs[2];
  double depth, grtemp, water, ice, water_ice, vapor;
  char ft_flag;
};

}  // namespace depthseries
