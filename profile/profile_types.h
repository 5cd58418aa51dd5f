// The records of a profile file and of a depth series file.
#pragma once

#include <cstdint>

constexpr int PROFILE_BLOCK_ROWS = 1000;
constexpr int PROFILE_LINE_LENGTH = 101;   // only the first 101 columns count
constexpr int PROFILE_SKIPPED_LINE_LENGTH = 120;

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
  NodeRow rows[PROFILE_BLOCK_ROWS + 1];
};

struct DepthSample {
  std::int32_t year, julian_day, hour, minute;
  char uscs[2];
  double depth, grtemp, water, ice, water_ice, vapor;
  char ft_flag;
};
