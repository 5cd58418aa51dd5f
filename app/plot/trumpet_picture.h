// The trumpet curve: for each year, the minimum, mean and maximum
// temperature at every node against depth. The last kTrumpetYears years are
// kept (more would not be told apart in one picture).
#pragma once

#include <cstdint>
#include <vector>

#include "app/plot/figure_controls.h"
#include "app/plot/plot_request.h"
#include "profile/profile_types.h"

namespace depthseries {

constexpr int kTrumpetYears = 10;

struct TrumpetYear {
  std::int32_t year;
  std::vector<double> min, mean, max;  // per node, kelvin; NaN: no number seen
};

struct TrumpetPicture {
  int nodes;
  std::vector<double> depths;  // of the first step
  bool open;
  std::int32_t year;
  std::vector<double> min, max, sum;
  std::vector<std::int64_t> taken;
  TrumpetYear kept[kTrumpetYears];  // a ring: the latest years
  int years_seen;
  char title[340];
};

void trumpet_start(TrumpetPicture* p, int node_count, const char* profile_name);
void trumpet_step(TrumpetPicture* p, const ProfileBlock& block, int node_count, std::int32_t year);
// Closes the year still open (before drawing).
void trumpet_finish(TrumpetPicture* p);
void trumpet_draw(const TrumpetPicture& p, const PictureRequest& request,
                  const FigureControls& figure, int unit);

}  // namespace depthseries
