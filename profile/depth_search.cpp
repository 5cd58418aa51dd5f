#include "profile/depth_search.h"

#include <cstring>

#include "profile/profile_reader.h"

namespace depthseries {

namespace {

// Each product, the sum and the quotient are rounded on their own (the build
// forbids contraction into fused multiply-add).
double interpolate(double d1, double upper, double d2, double lower, double dt) {
  double a = d1 * upper;
  double b = d2 * lower;
  double sum = a + b;
  return sum / dt;
}

}  // namespace

int find_depth_bracket(const ProfileBlock& block, int node_count, double target_depth) {
  for (int j = 2; j <= node_count; ++j) {
    // Comparisons with a NaN fail, as they must.
    if (block.rows[j].depth >= target_depth && block.rows[j - 1].depth <= target_depth) return j;
  }
  return 0;
}

void take_depth_sample(ProfileBlock& block, int j, double target_depth, DepthSample* s) {
  const NodeRow& lower = block.rows[j];
  const NodeRow& upper = block.rows[j - 1];
  // The time, the class and the flag are never pending; the five reals of a
  // row are settled only where the sample takes them.
  settle_profile_row(&block, j);
  s->year = lower.year;
  s->day_of_year = lower.day_of_year;
  s->hour = lower.hour;
  s->minute = lower.minute;
  s->depth = target_depth;
  if (target_depth == lower.depth) {
    std::memcpy(s->uscs, lower.uscs, sizeof s->uscs);
    s->ft_flag = lower.ft_flag;
    s->grtemp = lower.grtemp;
    s->water = lower.water;
    s->ice = lower.ice;
    s->water_ice = lower.water_ice;
    s->vapour = lower.vapour;
    return;
  }
  settle_profile_row(&block, j - 1);
  std::memcpy(s->uscs, upper.uscs, sizeof s->uscs);
  s->ft_flag = upper.ft_flag;
  double d1 = lower.depth - target_depth;
  double d2 = target_depth - upper.depth;
  double dt = d1 + d2;  // not depth(j) - depth(j-1): they may differ in the last bit
  s->grtemp = interpolate(d1, upper.grtemp, d2, lower.grtemp, dt);
  s->water = interpolate(d1, upper.water, d2, lower.water, dt);
  s->ice = interpolate(d1, upper.ice, d2, lower.ice, dt);
  s->water_ice = interpolate(d1, upper.water_ice, d2, lower.water_ice, dt);
  s->vapour = interpolate(d1, upper.vapour, d2, lower.vapour, dt);
}

}  // namespace depthseries
