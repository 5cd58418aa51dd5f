// The definitions of the permafrost products on profiles small enough to
// work out by hand, fed step by step as the pass feeds them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "app/permafrost/level_crossing.h"
#include "app/permafrost/permafrost_products.h"
#include "profile/step_time.h"

namespace depthseries {
namespace {

constexpr double kTm = 273.15;

StepStamp at(int year, int day, int hour = 0, int minute = 0) {
  NodeRow r{};
  r.year = year;
  r.day_of_year = day;
  r.hour = hour;
  r.minute = minute;
  return step_stamp(r);
}

// Collects every row; the yearly statistics are copied, as the sink gets
// them only for the call.
struct Rows final : ProductSink {
  struct Yearly {
    std::int32_t year;
    double depth_m;
    YearlyStats stats;
    double mean_k;
    YearCover cover;
    bool complete;
    YearlyRow row;
  };
  struct Layer {
    std::int32_t year;
    std::optional<ActiveLayer> layer;
    MaxThaw max_thaw;
    YearSpan span;
    YearCover cover;
    bool complete;
  };
  std::vector<ThawRow> thaws;
  std::vector<Layer> layers;
  std::vector<Yearly> yearlies;
  std::vector<PermafrostRow> permafrosts;
  void thaw(const ThawRow& r) override { thaws.push_back(r); }
  void active_layer(const ActiveLayerRow& r) override {
    layers.push_back({r.year, r.layer, r.max_thaw, *r.span, r.cover, r.complete});
  }
  void yearly(const YearlyRow& r) override {
    yearlies.push_back({r.year, r.depth_m, *r.stats, r.mean_k, r.cover, r.complete, r});
  }
  void permafrost(const PermafrostRow& r) override { permafrosts.push_back(r); }
};

// A profile fed by hand: the node depths are fixed, the requested depths
// are nodes (so the sample is the node's temperature).
struct Feed {
  Rows rows;
  PermafrostProducts products;
  std::vector<double> z;
  std::vector<int> depth_nodes;

  Feed(std::vector<double> depths, std::vector<int> sampled = {}, double zaa = 0.1,
       double min_coverage = kDefaultMinCoverage)
      : z(std::move(depths)), depth_nodes(std::move(sampled)) {
    std::vector<double> d;
    for (int j : depth_nodes) d.push_back(z[static_cast<std::size_t>(j)]);
    permafrost_begin(&products, &rows, static_cast<int>(z.size()), d.data(),
                     static_cast<int>(d.size()), zaa, min_coverage);
  }
  const ThawRow& step(const StepStamp& t, const std::vector<double>& kelvin) {
    double samples[8];
    bool bracketed[8];
    for (std::size_t k = 0; k < depth_nodes.size(); ++k) {
      samples[k] = kelvin[static_cast<std::size_t>(depth_nodes[k])];
      bracketed[k] = true;
    }
    permafrost_step(&products, t, z.data(), kelvin.data(), static_cast<int>(z.size()), samples,
                    bracketed);
    return rows.thaws.back();
  }
  void end() { permafrost_end(&products); }
};

double cross(double z0, double z1, double v0, double v1, double level = kTm) {
  return z0 + (v0 - level) * (z1 - z0) / (v0 - v1);
}

// Six nodes every 0.5 m; nodes 3 and deeper never thaw in the profile's
// first year, so they stay frozen: the thaw front stops above them.
TEST(ThawFront, RefrozenSurfaceThawedLayerAndGroundBelowPermafrost) {
  Feed f({0.0, 0.5, 1.0, 1.5, 2.0, 2.5});
  struct Step {
    const char* what;
    StepStamp time;
    std::vector<double> kelvin;
    double depth;
    bool frozen_top;
  } steps[] = {
      {"summer: thawed from the top",
       at(2009, 182),
       {278, 276, 274, 272, 271, 270},
       cross(1.0, 1.5, 274, 272),
       false},
      // The surface has refrozen; the layer below it is still thawed: the
      // front is the base of that layer, not 0.
      {"autumn: refrozen surface over a thawed layer",
       at(2009, 300),
       {271, 273.5, 273.9, 272.5, 271, 270},
       cross(1.0, 1.5, 273.9, 272.5),
       true},
      // Thawed ground below node 3 (stayed frozen) never counts.
      {"thawed below the permafrost",
       at(2009, 330),
       {271, 272, 272.5, 272.9, 274, 275},
       0.0,
       false},
      // In January the frozen year before still marks nodes 3 and deeper.
      {"January: refrozen surface, layer still thawed",
       at(2010, 10),
       {265, 273.2, 273.6, 272, 271, 270},
       cross(1.0, 1.5, 273.6, 272),
       true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const ThawRow& r = f.step(s.time, s.kelvin);
    EXPECT_NEAR(r.thaw.depth_m, s.depth, 1e-12);
    EXPECT_FALSE(r.thaw.reached_bottom);
    EXPECT_EQ(r.surface_frozen, s.frozen_top);
  }
  f.end();
  // The 2009 envelope: 278, 276, 274, 272.9, 274, 275: the first fall going
  // down is between 1 m and 1.5 m; the thawed bottom does not count.
  ASSERT_EQ(f.rows.layers.size(), 2u);
  EXPECT_NEAR(f.rows.layers[0].layer->thickness_m, cross(1.0, 1.5, 274, 272.9), 1e-12);
  EXPECT_FALSE(f.rows.layers[0].layer->reached_bottom);
  EXPECT_NEAR(f.rows.layers[0].max_thaw.depth_m, cross(1.0, 1.5, 273.9, 272.5), 1e-12);
  EXPECT_EQ(f.rows.layers[0].max_thaw.at.row_day, 300);
  // 2010 is one step: envelope 265, 273.2, 273.6, ... the top is frozen.
  EXPECT_EQ(f.rows.layers[1].layer->thickness_m, 0.0);
}

TEST(ThawFront, ThawToTheBottom) {
  Feed f({0.0, 0.5, 1.0});
  const ThawRow& r = f.step(at(2009, 200), {280, 276, 273.2});
  EXPECT_EQ(r.thaw.depth_m, 1.0);
  EXPECT_TRUE(r.thaw.reached_bottom);
  f.step(at(2009, 320), {270, 274, 273.3});
  f.end();
  EXPECT_EQ(f.rows.thaws[1].thaw.depth_m, 1.0);  // under a refrozen top, still to the bottom
  EXPECT_TRUE(f.rows.thaws[1].surface_frozen);
  ASSERT_EQ(f.rows.layers.size(), 1u);
  EXPECT_EQ(f.rows.layers[0].layer->thickness_m, 1.0);
  EXPECT_TRUE(f.rows.layers[0].layer->reached_bottom);
  // No permafrost within the profile: no table; a range above 0.1 K all
  // the way down: no depth of zero annual amplitude.
  ASSERT_EQ(f.rows.permafrosts.size(), 1u);
  EXPECT_FALSE(f.rows.permafrosts[0].table_m);
  EXPECT_FALSE(f.rows.permafrosts[0].zaa_m);
  EXPECT_FALSE(f.rows.permafrosts[0].magt_k);
}

TEST(ThawFront, NotANumberAboveTheFrontIsNoDepth) {
  double nan = std::nan("");
  Feed f({0.0, 1.0, 2.0});
  EXPECT_TRUE(std::isnan(f.step(at(2009, 1), {280.0, nan, 270.0}).thaw.depth_m));
  EXPECT_NEAR(f.step(at(2009, 2), {280.0, 272.0, nan}).thaw.depth_m, cross(0, 1, 280, 272), 1e-12);
}

TEST(LevelCrossing, Kinds) {
  double z[] = {0.0, 1.0, 2.0};
  double fall[] = {275.15, 273.15, 271.0};
  Crossing c = first_fall(z, fall, 3, kTm);
  EXPECT_EQ(c.kind, Fall::kBetween);
  EXPECT_EQ(c.node, 0);
  EXPECT_EQ(c.depth_m, 1.0);  // exactly at a node
  double top[] = {273.15, 280, 280};
  EXPECT_EQ(first_fall(z, top, 3, kTm).kind, Fall::kAtTop);
  double never[] = {280, 279, 278};
  EXPECT_EQ(first_fall(z, never, 3, kTm).kind, Fall::kNever);
  double gap[] = {280, std::nan(""), 270};
  EXPECT_EQ(first_fall(z, gap, 3, kTm).kind, Fall::kUnknown);
}

// Two years of two steps each, nodes every metre. 2009: minimum 263, 268,
// 271, 272, 272.5 and maximum 283, 276, 273, 272.2, 272.55.
TEST(PermafrostYear, TableZeroAmplitudeAndMagt) {
  Feed f({0.0, 1.0, 2.0, 3.0, 4.0});
  f.step(at(2009, 1), {263, 268, 271, 272, 272.5});
  f.step(at(2009, 182), {283, 276, 273, 272.2, 272.55});
  f.step(at(2010, 1), {262, 269, 272.5, 272.1, 272.5});
  f.step(at(2010, 182), {284, 275, 272, 272.3, 272.55});
  f.end();
  ASSERT_EQ(f.rows.permafrosts.size(), 2u);
  const PermafrostRow& y2009 = f.rows.permafrosts[0];
  const PermafrostRow& y2010 = f.rows.permafrosts[1];
  // No year before 2009 in the profile: no table.
  EXPECT_FALSE(y2009.table_m);
  // Ranges 20, 8, 2, 0.2, 0.05: 0.1 K between 3 m and 4 m.
  double zaa = cross(3, 4, 272.2 - 272, 272.55 - 272.5, 0.1);
  EXPECT_NEAR(*y2009.zaa_m, zaa, 1e-9);
  EXPECT_NEAR(zaa, 3.0 + 0.1 / 0.15, 1e-9);
  // Means 273, 272, 272, 272.1, 272.525, interpolated to that depth.
  EXPECT_NEAR(*y2009.magt_k, 272.1 + (zaa - 3.0) * (272.525 - 272.1), 1e-9);
  // 2010: P = max of both years = 284, 276, 273, 272.3, 272.55: 0 °C
  // between 1 m (276) and 2 m (273).
  ASSERT_TRUE(y2010.table_m);
  EXPECT_NEAR(*y2010.table_m, cross(1, 2, 276, 273), 1e-12);
  EXPECT_NEAR(*y2010.table_m, 1.95, 1e-12);
  // Active layer 2010 from its own envelope: 284, 275, 272.5: 1 m to 2 m.
  EXPECT_NEAR(f.rows.layers[1].layer->thickness_m, cross(1, 2, 275, 272.5), 1e-12);
  // A threshold that the top node's range meets: the top, and its mean.
  Feed g({0.0, 1.0}, {}, 25.0);
  g.step(at(2009, 1), {263, 268});
  g.step(at(2009, 182), {283, 276});
  g.end();
  EXPECT_EQ(*g.rows.permafrosts[0].zaa_m, 0.0);
  EXPECT_EQ(*g.rows.permafrosts[0].magt_k, 273.0);
}

TEST(CompleteYear, FirstAndLastWithinOneStepOfTheYearsEnds) {
  struct Case {
    const char* what;
    std::vector<StepStamp> steps;
    bool complete;
  } cases[] = {
      {"daily from 1 January 00:00 to 31 December 00:00",
       {at(2009, 1), at(2009, 2), at(2009, 365)},
       true},
      {"hourly, first at 01:00, last 23:00 of the leap day 366",
       {at(2008, 1, 1), at(2008, 1, 2), at(2008, 366, 23)},
       true},
      {"first step two hours in, hourly",
       {at(2008, 1, 2), at(2008, 1, 3), at(2008, 366, 23)},
       false},
      {"ends one day and a minute early, daily",
       {at(2009, 1), at(2009, 2), at(2009, 364, 23, 59)},
       false},
      {"one step", {at(2009, 1)}, false},
  };
  for (const Case& c : cases) {
    YearSpan s;
    year_span_clear(&s);
    for (const StepStamp& t : c.steps) year_span_add(&s, t);
    EXPECT_EQ(year_span_complete(s), c.complete) << c.what;
  }
}

// Daily steps from 1 July 2009 to 1 January 2010: both years are partial,
// and each gets its row.
TEST(CompleteYear, JulyToFirstJanuaryIsTwoPartialYears) {
  Feed f({0.0, 1.0}, {0});
  for (int day = 182; day <= 365; ++day) f.step(at(2009, day), {280, 272});
  f.step(at(2010, 1), {268, 272});
  f.end();
  ASSERT_EQ(f.rows.layers.size(), 2u);
  EXPECT_EQ(f.rows.layers[0].year, 2009);
  EXPECT_FALSE(year_span_complete(f.rows.layers[0].span));
  EXPECT_EQ(f.rows.layers[0].span.steps, 184);
  EXPECT_EQ(f.rows.layers[1].year, 2010);
  EXPECT_FALSE(year_span_complete(f.rows.layers[1].span));
  ASSERT_EQ(f.rows.permafrosts.size(), 2u);
  EXPECT_FALSE(f.rows.permafrosts[0].complete);
  EXPECT_FALSE(f.rows.permafrosts[1].complete);
  ASSERT_EQ(f.rows.yearlies.size(), 2u);
  EXPECT_FALSE(year_span_complete(f.rows.yearlies[1].stats.span));
  // The last step holds for the gap before it: one day at -5.15 K.
  EXPECT_NEAR(f.rows.yearlies[1].stats.freezing_degree_days, 5.15, 1e-9);
  EXPECT_NEAR(f.rows.yearlies[0].stats.thawing_degree_days, 184 * (280 - kTm), 1e-9);
}

TEST(DegreeDays, ConstantTwoKelvinOverTenDaysIsTwenty) {
  for (int per_day : {1, 24}) {
    SCOPED_TRACE(per_day);
    Feed f({0.0, 1.0}, {0, 1});
    for (int k = 0; k < 10 * per_day; ++k)
      f.step(at(2009, 101 + k / per_day, k % per_day * (24 / per_day)), {275.15, 271.15});
    f.end();
    ASSERT_EQ(f.rows.yearlies.size(), 2u);
    EXPECT_NEAR(f.rows.yearlies[0].stats.thawing_degree_days, 20.0, 1e-9);
    EXPECT_EQ(f.rows.yearlies[0].stats.freezing_degree_days, 0.0);
    EXPECT_NEAR(f.rows.yearlies[1].stats.freezing_degree_days, 20.0, 1e-9);
    EXPECT_EQ(f.rows.yearlies[1].stats.span.steps, 10 * per_day);
  }
  // A profile of one step holds for no time.
  Feed one({0.0, 1.0}, {0});
  one.step(at(2009, 1), {275.15, 271.15});
  one.end();
  EXPECT_EQ(one.rows.yearlies[0].stats.thawing_degree_days, 0.0);
}

// The steps of a year are counted in their own year: a step on 31 December
// holds until the first step of January, counted in December's year.
TEST(DegreeDays, StepHoldsInItsOwnYear) {
  Feed f({0.0, 1.0}, {0});
  f.step(at(2009, 364, 12), {275.15, 270});
  f.step(at(2009, 365, 12), {275.15, 270});
  f.step(at(2010, 2, 12), {270.15, 270});
  f.end();
  ASSERT_EQ(f.rows.yearlies.size(), 2u);
  EXPECT_NEAR(f.rows.yearlies[0].stats.thawing_degree_days, 2.0 + 2.0 * 2.0, 1e-9);
  EXPECT_NEAR(f.rows.yearlies[1].stats.freezing_degree_days, 3.0 * 2.0, 1e-9);
}

// A yearly wave damped and delayed with depth, as heat conduction gives
// it, with a daily wave near the surface; nodes every 0.1 m to 3 m.
double wave(double z, double day) {
  constexpr double pi = std::numbers::pi;
  double yearly = 14.0 * std::exp(-z / 1.2) * std::sin(2 * pi * (day - 110) / 365.0 - z / 1.2);
  double daily = 6.0 * std::exp(-z / 0.15) * std::sin(2 * pi * (day - 0.375) - z / 0.15);
  return 270.5 + 0.02 * z + yearly + daily;
}

double active_layer_of(int steps_per_day) {
  std::vector<double> z;
  for (int j = 0; j <= 30; ++j) z.push_back(j / 10.0);
  Feed f(z);
  std::vector<double> t(z.size());
  for (int k = 0; k < 365 * steps_per_day; ++k) {
    double day = static_cast<double>(k) / steps_per_day;
    for (std::size_t j = 0; j < z.size(); ++j) t[j] = wave(z[j], day);
    f.step(at(2009, 1 + k / steps_per_day, k % steps_per_day * (24 / steps_per_day)), t);
  }
  f.end();
  EXPECT_TRUE(year_span_complete(f.rows.layers[0].span));
  return f.rows.layers[0].layer->thickness_m;
}

TEST(ActiveLayer, DailyAndHourlyOutputAgreeWithinTheNodeSpacing) {
  double hourly = active_layer_of(24), daily = active_layer_of(1);
  EXPECT_GT(hourly, 1.0);
  EXPECT_LT(hourly, 2.5);
  // The envelope at depth hardly depends on the time of day it is read.
  EXPECT_NEAR(daily, hourly, 0.1);
}

// Daily steps through 2009 but for days 100 to 119: the step of day 99
// holds one day, not the 21 days to the next step, so the year is covered
// 345 of its 365 days, below 0.95: not complete, though its ends are there.
TEST(Coverage, TwentyMissingDaysMakeTheYearIncomplete) {
  for (double min_coverage : {kDefaultMinCoverage, 0.9}) {
    SCOPED_TRACE(min_coverage);
    Feed f({0.0, 1.0}, {0}, 0.1, min_coverage);
    for (int day = 1; day <= 365; ++day)
      if (day < 100 || day > 119) f.step(at(2009, day), {day == 99 ? 290.0 : 270.0, 271});
    f.step(at(2010, 1), {270, 271});
    f.end();
    bool complete = min_coverage < 0.945;
    ASSERT_EQ(f.rows.layers.size(), 2u);
    const auto& y2009 = f.rows.layers[0];
    EXPECT_TRUE(year_span_complete(y2009.span));
    EXPECT_DOUBLE_EQ(y2009.cover.coverage, 345.0 / 365.0);
    EXPECT_EQ(y2009.cover.longest_gap_days, 21.0);
    EXPECT_EQ(y2009.complete, complete);
    EXPECT_EQ(f.rows.permafrosts[0].complete, complete);
    EXPECT_EQ(f.rows.yearlies[0].complete, complete);
    EXPECT_EQ(f.rows.yearlies[0].cover.longest_gap_days, 21.0);
    // Every step holds one day (the gap's step capped at the usual day).
    EXPECT_NEAR(f.rows.yearlies[0].mean_k, 270.0 + 20.0 / 345.0, 1e-9);
    // 2010 is one step: it covers nothing.
    EXPECT_EQ(f.rows.layers[1].cover.coverage, 0.0);
    EXPECT_FALSE(f.rows.layers[1].complete);
  }
}

// A regular year keeps its plain mean, bit for bit; whole coverage.
TEST(Coverage, RegularStepsCoverTheYearWithThePlainMean) {
  Feed f({0.0, 1.0}, {1});
  double sum = 0.0;
  for (int day = 1; day <= 365; ++day) {
    double t = 270.0 + 0.01 * day * day / 7.0;
    sum += t;
    f.step(at(2009, day), {t, t});
  }
  f.end();
  EXPECT_EQ(f.rows.layers[0].cover.coverage, 1.0);
  EXPECT_EQ(f.rows.layers[0].cover.longest_gap_days, 0.0);
  EXPECT_TRUE(f.rows.layers[0].complete);
  EXPECT_EQ(f.rows.yearlies[0].mean_k, sum / 365.0);
}

// Steps 12 h apart, then a day apart: two intervals of each, the longer
// (a day) is the usual one; each step weighs the time it holds, the last
// until the year's end as far as a day.
TEST(Coverage, MixedIntervalsWeighTheMeansByTime) {
  Feed f({0.0, 1.0}, {0}, 100.0);
  double t[] = {270, 280, 272, 274, 276};
  StepStamp times[] = {at(2009, 1), at(2009, 1, 12), at(2009, 2), at(2009, 3), at(2009, 4)};
  for (int k = 0; k < 5; ++k) f.step(times[k], {t[k], 271});
  f.end();
  double weighted = (t[0] + t[1] + 2 * (t[2] + t[3] + t[4])) / 8.0;
  EXPECT_NEAR(f.rows.yearlies[0].mean_k, weighted, 1e-12);
  EXPECT_FALSE(f.rows.yearlies[0].cover.regular);
  EXPECT_NEAR(f.rows.yearlies[0].cover.coverage, 4.0 / 365.0, 1e-15);
  // MAGT at the top (a threshold of 100 K is met there) is weighted alike.
  EXPECT_NEAR(*f.rows.permafrosts[0].magt_k, weighted, 1e-12);
}

// Nodes every metre; winter, summer and winter steps a year (complete
// years: a part of a year tells no talik). 2003 to 2005 a
// layer at 2 m stays above 0 °C all year over the permafrost at 3 m: a
// talik, closed again in 2006; in 2007 the ground no longer freezes at all.
TEST(Talik, OpensInYearThreeClosesInYearSixThenReachesTheSurface) {
  Feed f({0.0, 1.0, 2.0, 3.0, 4.0});
  const std::vector<double> summer = {283, 276, 272.5, 272.6, 272.9};
  const std::vector<double> talik_summer = {283, 276, 274.5, 272.6, 272.9};
  for (int year = 2001; year <= 2007; ++year) {
    bool talik = year >= 2003 && year != 2006;
    std::vector<double> winter = {263, 270, 272, 272.5, 272.8};
    if (talik) winter = {263, 272, 274, 272.5, 272.8};
    if (year == 2007) winter = {274, 273.5, 274, 272.5, 272.8};
    f.step(at(year, 1), winter);
    f.step(at(year, 183), talik ? talik_summer : summer);
    f.step(at(year, 365), winter);
  }
  f.end();
  ASSERT_EQ(f.rows.permafrosts.size(), 7u);
  double layer = cross(1, 2, 276, 272.5);
  for (int k = 0; k < 7; ++k) {
    int year = 2001 + k;
    SCOPED_TRACE(year);
    const SeasonalFrost& s = f.rows.permafrosts[static_cast<std::size_t>(k)].frost;
    const std::optional<ActiveLayer>& al = f.rows.layers[static_cast<std::size_t>(k)].layer;
    if (year < 2003 || year == 2006) {
      // The seasonal frost joins the permafrost: the envelope's active layer.
      EXPECT_FALSE(s.talik);
      EXPECT_FALSE(s.talik_top_m);
      EXPECT_NEAR(*s.freeze_m, layer, 1e-12);
      EXPECT_NEAR(al->thickness_m, layer, 1e-12);
    } else if (year < 2007) {
      // Seasonal freezing to the minimum's rise above 0 °C between 1 m and
      // 2 m; the talik from there to its fall between 2 m and 3 m.
      double top = cross(1, 2, 272, 274);
      EXPECT_TRUE(s.talik);
      EXPECT_NEAR(*s.freeze_m, top, 1e-12);
      EXPECT_NEAR(*s.talik_top_m, top, 1e-12);
      EXPECT_NEAR(*s.talik_bottom_m, cross(2, 3, 274, 272.5), 1e-12);
      EXPECT_NEAR(al->thickness_m, top, 1e-12);
      EXPECT_FALSE(al->reached_bottom);
      // The permafrost table stays below the talik.
      EXPECT_NEAR(*f.rows.permafrosts[static_cast<std::size_t>(k)].table_m,
                  cross(2, 3, 274.5, 272.6), 1e-12);
    } else {
      // The top node's minimum is above 0 °C: no active layer, a talik
      // from the surface.
      EXPECT_TRUE(s.talik);
      EXPECT_FALSE(s.freeze_m);
      EXPECT_EQ(*s.talik_top_m, 0.0);
      EXPECT_NEAR(*s.talik_bottom_m, cross(2, 3, 274, 272.5), 1e-12);
      EXPECT_FALSE(al);
    }
  }
  // At a step, a talik is a layer above the permafrost that has not frozen
  // for a year: node 2 m froze last on 31 December 2002, so it counts from
  // 1 January 2004 (366 days) on, and no longer once it froze in 2006.
  auto thaw_at = [&](int year, int step) {
    return f.rows.thaws[static_cast<std::size_t>(3 * (year - 2001) + step)];
  };
  EXPECT_FALSE(thaw_at(2003, 1).talik_bottom_m);
  EXPECT_NEAR(*thaw_at(2004, 0).talik_bottom_m, cross(2, 3, 274, 272.5), 1e-12);
  EXPECT_NEAR(*thaw_at(2004, 1).talik_bottom_m, cross(2, 3, 274.5, 272.6), 1e-12);
  EXPECT_FALSE(thaw_at(2006, 0).talik_bottom_m);
  // The thaw front from the surface: the first fall going down; 0 under a
  // frozen top.
  EXPECT_NEAR(thaw_at(2004, 1).surface_thaw_m, cross(2, 3, 274.5, 272.6), 1e-12);
  EXPECT_EQ(thaw_at(2004, 0).surface_thaw_m, 0.0);
}

// Each year: frozen (268 K) to day 60 03:00, thawed (275 K) to day 251
// 03:00, at 0 °C (the zero curtain) to day 263 03:00, frozen again.
double seasons_at(double day_of_year) {
  if (day_of_year < 60.125) return 268.0;
  if (day_of_year < 251.125) return 275.0;
  if (day_of_year < 263.125) return kTm;
  return 268.0;
}

std::vector<Rows::Yearly> seasons_of(int per_day) {
  Feed f({0.0, 1.0}, {0});
  for (int year : {2009, 2010})
    for (int k = 0; k < 365 * per_day; ++k) {
      double day = 1.0 + static_cast<double>(k) / per_day;
      f.step(at(year, 1 + k / per_day, k % per_day * (24 / per_day)), {seasons_at(day), 271});
    }
  f.end();
  return f.rows.yearlies;
}

TEST(Seasons, OnsetsAndZeroCurtainOnDailyAndHourlySteps) {
  std::vector<Rows::Yearly> daily = seasons_of(1), hourly = seasons_of(24);
  ASSERT_EQ(daily.size(), 2u);
  ASSERT_EQ(hourly.size(), 2u);
  // Daily steps at 00:00 see the thaw on day 61; the hourly means already
  // on day 60 (21 of its hours thawed). The freeze-up alike: 264 and 263.
  const YearlyRow& d = daily[0].row;
  const YearlyRow& h = hourly[0].row;
  ASSERT_TRUE(d.thaw_onset && h.thaw_onset && d.freeze_onset && h.freeze_onset);
  EXPECT_EQ(d.thaw_onset->day_of_year, 61);
  EXPECT_EQ(h.thaw_onset->day_of_year, 60);
  EXPECT_EQ(d.freeze_onset->day_of_year, 264);
  EXPECT_EQ(h.freeze_onset->day_of_year, 263);
  // The zero curtain: days 252 to 263 daily (12), 252 to 262 hourly (days
  // 251 and 263 are mostly thawed and frozen): within a day.
  EXPECT_EQ(*d.zero_curtain_days, 12);
  EXPECT_EQ(*h.zero_curtain_days, 11);
  // The last year's freeze season ends with the profile, after its onset.
  EXPECT_EQ(daily[1].row.freeze_onset->year, 2010);
  EXPECT_EQ(daily[1].row.freeze_onset->day_of_year, 264);
}

// Daily means at exactly +0.1 °C, 0 °C and -0.1 °C after the last thawed
// day are all in the zero curtain's band (edges included): 3 days. The
// band's upper edge must agree with "above +0.1 °C".
TEST(Seasons, ZeroCurtainBandIncludesBothEdges) {
  Feed f({0.0, 1.0}, {0});
  for (int day = 1; day <= 365; ++day) {
    double t = day <= 60 ? 268.0 : day <= 200 ? 275.0 : 268.0;
    if (day == 201) t = kTm + 0.1;
    if (day == 202) t = kTm;
    if (day == 203) t = kTm - 0.1;
    f.step(at(2009, day), {t, 271});
  }
  f.end();
  const YearlyRow& r = f.rows.yearlies[0].row;
  ASSERT_TRUE(r.freeze_onset && r.zero_curtain_days);
  EXPECT_EQ(r.freeze_onset->day_of_year, 204);
  EXPECT_EQ(*r.zero_curtain_days, 3);
}

// Nodes every metre, permafrost from 2 m to 3 m over unfrozen ground at 4
// m; 2002 misses 20 summer days and is not complete. Its permafrost table is
// known (from 2001 and 2002), so its freeze-back end is too: the day nodes 0
// and 1 (above the table) are frozen again, day 280; the first year has no
// table and no freeze-back. The minimum rises above 0 °C only below the
// permafrost: from 2002 the seasonal frost joins it (the active layer), in
// the incomplete year as well.
TEST(FreezeBack, AnIncompleteYearWithATableHasOne) {
  Feed f({0.0, 1.0, 2.0, 3.0, 4.0});
  for (int year = 2001; year <= 2003; ++year)
    for (int day = 1; day <= 365; ++day) {
      if (year == 2002 && day >= 150 && day < 170) continue;
      bool summer = day >= 120 && day < 280;
      f.step(at(year, day), summer ? std::vector<double>{280, 276, 272.5, 272, 273.5}
                                   : std::vector<double>{265, 268, 271, 272, 273.5});
    }
  f.end();
  ASSERT_EQ(f.rows.permafrosts.size(), 3u);
  const PermafrostRow& gap = f.rows.permafrosts[1];
  EXPECT_FALSE(gap.complete);
  EXPECT_FALSE(gap.frost.talik);
  ASSERT_TRUE(gap.table_m);
  ASSERT_TRUE(gap.freeze_back_end);
  EXPECT_EQ(gap.freeze_back_end->day_of_year, 280);
  EXPECT_FALSE(f.rows.permafrosts[0].freeze_back_end);
  ASSERT_TRUE(f.rows.permafrosts[2].freeze_back_end);
  EXPECT_EQ(f.rows.permafrosts[2].freeze_back_end->day_of_year, 280);
  for (std::size_t k : {1u, 2u})
    EXPECT_NEAR(*f.rows.permafrosts[k].frost.freeze_m, cross(1, 2, 276, 272.5), 1e-12) << k;
}

// Always frozen or always thawed: no onset dates, no zero curtain.
TEST(Seasons, NoDateWhereTheSeasonDoesNotOccur) {
  Feed f({0.0, 1.0}, {0, 1});
  for (int day = 1; day <= 365; ++day) f.step(at(2009, day), {278, 268});
  f.end();
  for (const Rows::Yearly& y : f.rows.yearlies) {
    EXPECT_FALSE(y.row.thaw_onset);
    EXPECT_FALSE(y.row.freeze_onset);
    EXPECT_FALSE(y.row.zero_curtain_days);
  }
}

}  // namespace
}  // namespace depthseries
