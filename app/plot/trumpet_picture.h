// The trumpet curve: for each year, the minimum, mean and maximum
// temperature at every node against depth. The complete years are drawn, the
// last kTrumpetYears of them (more would not be told apart in one picture);
// when no year is complete, the partial ones, labelled with their dates.
#pragma once

#include <cstdint>
#include <vector>

#include "app/plot/figure_controls.h"
#include "app/plot/plot_request.h"
#include "profile/profile_types.h"
#include "profile/running_stats.h"
#include "profile/year_span.h"

namespace depthseries {

constexpr int kTrumpetYears = 10;

struct TrumpetYear {
  std::int32_t year;
  StepStamp first, last;
  std::vector<double> min, mean, max;  // per node, kelvin; NaN: a step was not a number
};

// The latest years of one kind, in a ring.
struct TrumpetYears {
  TrumpetYear kept[kTrumpetYears];
  int seen;
};

struct TrumpetPicture {
  int nodes;
  std::vector<double> depths;  // of the first step
  YearSpan span;               // the open year's steps
  std::vector<RunningStats> year;
  TrumpetYears complete, partial;
  char title[340];
};

void trumpet_start(TrumpetPicture* p, int node_count, const char* profile_name);
void trumpet_step(TrumpetPicture* p, const ProfileBlock& block, int node_count,
                  const StepStamp& time);
// Closes the year still open (before drawing).
void trumpet_finish(TrumpetPicture* p);
void trumpet_draw(const TrumpetPicture& p, const PictureRequest& request,
                  const FigureControls& figure, int unit);

}  // namespace depthseries
