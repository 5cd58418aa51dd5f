// The definitions of the permafrost products on profiles small enough to
// work out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/permafrost/active_layer.h"
#include "app/permafrost/thaw_depth.h"
#include "app/permafrost/yearly_stats.h"
#include "profile/step_time.h"

namespace depthseries {
namespace {

ProfileBlock block;

// Loads rows 1..n with the depths and temperatures given (time fields zero).
int load(const std::vector<double>& depths, const std::vector<double>& kelvin) {
  for (std::size_t j = 0; j < depths.size(); ++j) {
    block.rows[j + 1] = {};
    block.rows[j + 1].depth = depths[j];
    block.rows[j + 1].grtemp = kelvin[j];
  }
  return static_cast<int>(depths.size());
}

TEST(ThawDepth, Definitions) {
  const std::vector<double> depths = {0.0, 0.5, 1.0, 1.5};
  struct Case {
    const char* what;
    std::vector<double> kelvin;
    double depth;  // exact unless `near`
    bool near;
    bool bottom;
  } cases[] = {
      // T = 275.15 - 1.6 z: 0 °C at 1.25 m, between the third and fourth node.
      {"linear profile", {275.15, 274.35, 273.55, 272.75}, 1.25, true, false},
      {"crossing at a node", {274.15, 273.65, 273.15, 272.15}, 1.0, false, false},
      {"top node at 0 °C", {273.15, 274.0, 275.0, 276.0}, 0.0, false, false},
      {"refrozen surface over a thawed layer", {272.0, 275.0, 276.0, 272.0}, 0.0, false, false},
      {"thaw reaches the bottom", {280.0, 278.0, 276.0, 273.16}, 1.5, false, true},
      {"only the top thawed", {274.15, 272.15, 271.0, 270.0}, 0.25, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ThawDepth t = thaw_depth(block, load(depths, c.kelvin));
    if (c.near)
      EXPECT_NEAR(t.depth_m, c.depth, 1e-12);
    else
      EXPECT_EQ(t.depth_m, c.depth);
    EXPECT_EQ(t.reached_bottom, c.bottom);
  }
}

TEST(ThawDepth, NotANumberIsNoDepth) {
  double nan = std::nan("");
  EXPECT_TRUE(std::isnan(thaw_depth(block, load({0.0, 1.0}, {nan, 280.0})).depth_m));
  // A gap above the crossing hides where it is.
  EXPECT_TRUE(std::isnan(thaw_depth(block, load({0.0, 1.0, 2.0}, {280.0, nan, 270.0})).depth_m));
  // Below a frozen top nothing else matters.
  EXPECT_EQ(thaw_depth(block, load({0.0, 1.0}, {270.0, nan})).depth_m, 0.0);
}

TEST(StepTime, CalendarYearAfterCarries) {
  struct Case {
    int year, day, hour, minute, calendar_year;
  } cases[] = {
      {2008, 366, 0, 0, 2008},   // leap day 366: 31 December
      {2007, 366, 0, 0, 2008},   // no day 366 in 2007: 1 January 2008
      {2008, 366, 24, 0, 2009},  // hour 24 of the last day
      {2009, 365, 23, 60, 2010}, {2009, 1, 0, 0, 2009},
      {2009, 0, 0, 0, 2008},  // day 0: the day before 1 January
  };
  for (const Case& c : cases) {
    NodeRow row{};
    row.year = c.year;
    row.day_of_year = c.day;
    row.hour = c.hour;
    row.minute = c.minute;
    EXPECT_EQ(step_calendar_year(row), c.calendar_year) << c.year << " " << c.day << " " << c.hour;
  }
  NodeRow row{};
  row.year = 1970;
  row.day_of_year = 2;
  row.hour = 1;
  row.minute = 30;
  EXPECT_EQ(step_minutes(row), 1440 + 90);
}

NodeRow at(int year, int day, int hour) {
  NodeRow r{};
  r.year = year;
  r.day_of_year = day;
  r.hour = hour;
  return r;
}

TEST(ActiveLayer, MaximumOfEachYearAndItsFirstTime) {
  ActiveLayerState s;
  active_layer_start(&s);
  ActiveLayerYear done;
  struct Step {
    NodeRow row;
    ThawDepth thaw;
  } steps[] = {
      {at(2008, 365, 0), {0.0, false}},   {at(2008, 366, 0), {0.5, false}},
      {at(2008, 366, 12), {0.75, false}}, {at(2008, 366, 18), {0.75, false}},
      {at(2009, 1, 0), {1.0, true}},      {at(2009, 1, 6), {1.0, true}},
      {at(2009, 1, 12), {0.0, false}},
  };
  std::vector<ActiveLayerYear> years;
  for (const Step& st : steps)
    if (active_layer_step(&s, step_calendar_year(st.row), st.row, st.thaw, &done))
      years.push_back(done);
  if (active_layer_finish(&s, &done)) years.push_back(done);
  ASSERT_EQ(years.size(), 2u);
  EXPECT_EQ(years[0].year, 2008);
  EXPECT_EQ(years[0].thickness_m, 0.75);
  EXPECT_EQ(years[0].at_day, 366);
  EXPECT_EQ(years[0].at_hour, 12);  // the first step at the maximum
  EXPECT_FALSE(years[0].reached_bottom);
  EXPECT_EQ(years[1].year, 2009);
  EXPECT_EQ(years[1].thickness_m, 1.0);
  EXPECT_EQ(years[1].at_hour, 0);
  EXPECT_TRUE(years[1].reached_bottom);
  EXPECT_FALSE(active_layer_finish(&s, &done));
}

TEST(ActiveLayer, FrozenYearIsZeroAndUnknownYearIsNan) {
  ActiveLayerState s;
  active_layer_start(&s);
  ActiveLayerYear done;
  EXPECT_FALSE(active_layer_step(&s, 2010, at(2010, 5, 0), {0.0, false}, &done));
  EXPECT_TRUE(active_layer_step(&s, 2011, at(2011, 5, 0), {std::nan(""), false}, &done));
  EXPECT_EQ(done.thickness_m, 0.0);
  EXPECT_EQ(done.at_day, 5);
  ASSERT_TRUE(active_layer_finish(&s, &done));
  EXPECT_TRUE(std::isnan(done.thickness_m));
}

TEST(YearlyStats, MinMeanMaxAndStepsAboveZero) {
  YearlyStats s;
  yearly_reset(&s);
  EXPECT_FALSE(yearly_has_steps(s));
  for (double t : {275.65, 275.65, 273.15}) yearly_add(&s, t);
  EXPECT_EQ(s.min_k, 273.15);
  EXPECT_EQ(s.max_k, 275.65);
  EXPECT_EQ(yearly_mean(s), (275.65 + 275.65 + 273.15) / 3);
  EXPECT_EQ(s.steps_above, 2);  // 273.15 K is not above 0 °C
  yearly_add(&s, std::nan(""));
  EXPECT_TRUE(std::isnan(yearly_mean(s)));
}

}  // namespace
}  // namespace depthseries
