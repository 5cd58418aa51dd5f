// The trumpet curve: for each year, the minimum, mean and maximum
// temperature at every node against depth. The complete years are drawn, the
// last kTrumpetYears of them (more would not be told apart in one picture);
// when no year is complete, the partial ones, labelled with their dates.
// Years the run names are drawn in their place, complete or not. A year
// with a talik says so in the legend.
#pragma once

#include <cstdint>
#include <vector>

#include "app/plot/figure_controls.h"
#include "app/plot/plot_request.h"
#include "app/plot/talik_years.h"
#include "profile/profile_types.h"
#include "profile/running_stats.h"
#include "profile/year_span.h"

namespace depthseries {

constexpr int kTrumpetYears = 10;
static_assert(kTrumpetYearsMax <= kTrumpetYears, "the named years fit the ring");

struct TrumpetYear {
  std::int32_t year;
  StepStamp first, last;
  bool complete;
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
  // The years the run names (none: the latest complete ones) and those of
  // them the profile holds, in its order.
  int wanted_count;
  std::int32_t wanted[kTrumpetYearsMax];
  TrumpetYears picked;
  const TalikYears* taliks = nullptr;
  char title[340];
};

void trumpet_start(TrumpetPicture* p, int node_count, const char* profile_name);
// The years to draw in the place of the latest complete ones (after start).
void trumpet_pick_years(TrumpetPicture* p, const std::int32_t* years, int count);
void trumpet_step(TrumpetPicture* p, const ProfileBlock& block, int node_count,
                  const StepStamp& time);
// Closes the year still open (before drawing).
void trumpet_finish(TrumpetPicture* p);
void trumpet_draw(const TrumpetPicture& p, const PictureRequest& request,
                  const FigureControls& figure, int unit);

}  // namespace depthseries
