// The real program writing the permafrost products: exact CSV bytes for a
// hand-made profile across a leap year's end, standard output, the products
// without depths, and the command lines it refuses.
#include <gtest/gtest.h>

#include "tests/support/e2e_support.h"

namespace {

// Three nodes (0, 0.5, 1 m) at five steps over the end of leap year 2008:
// thawed to 0.5 m, to 0.75 m, to the bottom twice, then a refrozen surface.
std::string two_year_profile() {
  struct Step {
    const char* year;
    const char* day;
    const char* hour;
    const char* t[3];
  } steps[] = {
      {"2008", "366", "0", {"274.15", "273.15", "272.15"}},
      {"2008", "366", "12", {"275.15", "274.15", "272.15"}},
      {"2009", "1", "0", {"276.15", "275.15", "274.15"}},
      {"2009", "1", "6", {"276.15", "275.15", "274.15"}},
      {"2009", "1", "12", {"272.15", "274.15", "274.15"}},
  };
  const char* depths[] = {"0.0", "0.5", "1.0"};
  std::vector<RowText> rows;
  for (const Step& s : steps) {
    for (int j = 0; j < 3; ++j) {
      RowText r;
      r.year = s.year;
      r.day = s.day;
      r.hour = s.hour;
      r.minute = "0";
      r.node = std::to_string(j + 1);
      r.depth = depths[j];
      r.grtemp = s.t[j];
      r.water = r.ice = r.water_ice = "0.1";
      r.vapour = "0.00001";
      rows.push_back(r);
    }
  }
  return profile_text(3, 1, rows);
}

// Worked by hand. The thaw front: node 0.5 m has stayed frozen at the first
// step (0.5 m), node 1 m at the second (0.75 m); in 2009 no node has stayed
// frozen since the start of 2008 and all are thawed (the bottom), and at
// the last step the refrozen surface lies over ground thawed to the bottom
// (the front from the surface: 0). No node has been unfrozen for a year.
const char kThaw[] =
    "time,thaw_depth_m,reached_bottom,surface_frozen,surface_thaw_m,talik_bottom_m\n"
    "2008-12-31T00:00,0.5,0,0,0.5,\n"
    "2008-12-31T12:00,0.75,0,0,0.75,\n"
    "2009-01-01T00:00,1,1,0,1,\n"
    "2009-01-01T06:00,1,1,0,1,\n"
    "2009-01-01T12:00,1,1,1,0,\n";
// Envelopes 275.15, 274.15, 272.15 (2008: 0 °C at 0.75 m) and 276.15,
// 275.15, 274.15 (2009: thawed to the bottom). Both years are partial.
// Coverage: 2008's two steps hold 12 h each (the last until the year's end),
// one day of 366; 2009's three hold 6 h each, 18 h of 365 days.
const char kActiveLayer[] =
    "year,active_layer_m,reached_bottom,max_thaw_m,max_thaw_time,first_time,last_time,steps,"
    "complete,coverage,longest_gap_days\n"
    "2008,0.75,0,0.75,2008-12-31T12:00,2008-12-31T00:00,2008-12-31T12:00,2,0,0.00273224043715847,"
    "0\n"
    "2009,1,1,1,2009-01-01T00:00,2009-01-01T00:00,2009-01-01T12:00,3,0,0.002054794520547945,0\n";
// 2 m is below the profile: no lines for it. Each step holds until the
// next (12 h, 12 h; 6 h, 6 h, and the last the 6 h before it): at 0.25 m
// 2008 has 0.5 d * 0.5 K + 0.5 d * 1.5 K = 1 K·day.
const char kYearly[] =
    "year,depth_m,min_K,mean_K,max_K,steps_above_0C,range_K,steps,thawing_degree_days,"
    "freezing_degree_days,first_time,last_time,complete,coverage,longest_gap_days,thaw_onset,"
    "freeze_onset,zero_curtain_days\n"
    "2008,0.25,273.65,274.15,274.65,2,1,2,1,0,2008-12-31T00:00,2008-12-31T12:00,0,"
    "0.00273224043715847,0,,,\n"
    "2008,0.5,273.15,273.65,274.15,1,1,2,0.5,0,2008-12-31T00:00,2008-12-31T12:00,0,"
    "0.00273224043715847,0,,,\n"
    "2009,0.25,273.15,274.81666666666666,275.65,2,2.5,3,1.25,0,2009-01-01T00:00,"
    "2009-01-01T12:00,0,0.002054794520547945,0,,,\n"
    "2009,0.5,274.15,274.81666666666666,275.15,3,1,3,1.25,0,2009-01-01T00:00,"
    "2009-01-01T12:00,0,0.002054794520547945,0,,,\n";
// Annual ranges 1, 1, 0 (2008) and 4, 1, 0 (2009): 0.1 K at 0.95 m; the
// mean there. No year before 2008; in 2009 the nodes' maxima of both years
// are all above 0 °C: no permafrost table. Seasonal freezing: none in 2008
// (the top's minimum is above 0 °C), to 0.25 m in 2009 (minima 272.15,
// 274.15, 274.15); no talik over no permafrost.
const char kPermafrost[] =
    "year,permafrost_table_m,zaa_m,magt_K,complete,coverage,longest_gap_days,seasonal_freeze_m,"
    "talik,talik_top_m,talik_bottom_m,freeze_back_end\n"
    "2008,,0.95,272.29999999999995,0,0.00273224043715847,0,,0,,,\n"
    "2009,,0.95,274.21666666666664,0,0.002054794520547945,0,0.25,0,,,\n";

class Products : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override { write_file(dir.file("p.txt"), two_year_profile()); }
  ChildResult run(const std::vector<std::string>& args) {
    return run_child(program_argv(args), StdinSource::null(), dir.path());
  }
};

TEST_F(Products, ExactFilesWithTheDepthSeriesInOnePass) {
  ChildResult plain = run({"-d", "0.25:plain.txt", "p.txt"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ChildResult r = run({"-d", "0.25:a.txt", "-d", "0.5:b.txt", "-d", "2:c.txt", "--thaw", "thaw.csv",
                       "--active-layer=layer.csv", "--yearly", "yearly.csv", "--permafrost",
                       "permafrost.csv", "p.txt"});
  // 2 m lies below the profile: its file holds the header lines alone.
  ASSERT_EQ(r.status, 4) << r.err;
  EXPECT_EQ(r.err,
            "depthseries: warning: no time step brackets the depth 2 m; the profile's nodes run "
            "from 0 m to 1 m (first time step)\n");
  EXPECT_EQ(read_file(dir.file("thaw.csv")), kThaw);
  EXPECT_EQ(read_file(dir.file("layer.csv")), kActiveLayer);
  EXPECT_EQ(read_file(dir.file("yearly.csv")), kYearly);
  EXPECT_EQ(read_file(dir.file("permafrost.csv")), kPermafrost);
  // The products leave the depth series files as they would be alone.
  EXPECT_EQ(read_file(dir.file("a.txt")), read_file(dir.file("plain.txt")));
}

TEST_F(Products, WithoutDepthsAndToStandardOutput) {
  ChildResult r = run({"--thaw", "-", "--active-layer", "layer.csv", "p.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kThaw);
  EXPECT_EQ(read_file(dir.file("layer.csv")), kActiveLayer);
  r = run({"-d", "0.25", "-d", "0.5:b.txt", "-d", "2:c.txt", "--yearly", "-", "p.txt"});
  ASSERT_EQ(r.status, 4) << r.err;
  EXPECT_EQ(r.out, kYearly);
}

// A threshold of 1 K: met by the top node's range in 2008 (1 K; mean
// 274.65 K), reached at 0.5 m in 2009 (ranges 4, 1, 0).
TEST_F(Products, ZeroAmplitudeThresholdAndNoDepthNeeded) {
  ChildResult r = run({"--permafrost", "-", "--zaa-threshold", "1", "p.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "year,permafrost_table_m,zaa_m,magt_K,complete,coverage,longest_gap_days,"
            "seasonal_freeze_m,talik,talik_top_m,talik_bottom_m,freeze_back_end\n"
            "2008,,0,274.65,0,0.00273224043715847,0,,0,,,\n"
            "2009,,0.5,274.81666666666666,0,0.002054794520547945,0,0.25,0,,,\n");
}

TEST_F(Products, RefusedCommandLinesTouchNoFile) {
  write_file(dir.file("old.csv"), "former content");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--yearly", "old.csv", "p.txt"}, "depthseries: --yearly needs a depth (use --depth)\n"},
      {{"--thaw", "old.csv", "--thaw", "x.csv", "p.txt"},
       "depthseries: option given twice: '--thaw'\n"},
      {{"--thaw", "", "p.txt"}, "depthseries: empty file name for '--thaw'\n"},
      {{"--thaw", "p.txt", "p.txt"},
       "depthseries: an output would overwrite the profile file: 'p.txt'\n"},
      {{"-d", "0.5:old.csv", "--active-layer", "old.csv", "p.txt"},
       "depthseries: two outputs write the same file: 'old.csv'\n"},
      {{"--thaw", "-", "--active-layer", "-", "p.txt"},
       "depthseries: more than one output on standard output ('-')\n"},
      {{"--active-layer"}, "depthseries: option needs a value: '--active-layer'\n"},
      {{"--zaa-threshold", "0.2", "p.txt"}, "depthseries: --zaa-threshold needs --permafrost\n"},
      {{"--permafrost", "old.csv", "--zaa-threshold", "-1", "p.txt"},
       "depthseries: not a threshold in kelvin: '-1'\n"},
      {{"--permafrost", "old.csv", "--zaa-threshold", "0.1K", "p.txt"},
       "depthseries: not a threshold in kelvin: '0.1K'\n"},
      {{"--thaw", "old.csv", "--min-coverage", "0.9", "p.txt"},
       "depthseries: --min-coverage needs --active-layer, --yearly or --permafrost\n"},
      {{"--permafrost", "old.csv", "--min-coverage", "1.5", "p.txt"},
       "depthseries: not a share between 0 and 1: '1.5'\n"},
      {{"--permafrost", "old.csv", "--min-coverage", "0.9", "--min-coverage", "0.8", "p.txt"},
       "depthseries: option given twice: '--min-coverage'\n"},
  };
  for (const Case& c : cases) {
    ChildResult r = run(c.args);
    EXPECT_EQ(r.status, 3) << c.message;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.message);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(read_file(dir.file("old.csv")), "former content");
  EXPECT_FALSE(file_exists(dir.file("x.csv")));
}

// A product file is whole or not there: a row that does not convert ends the
// run and leaves the earlier file as it was.
TEST_F(Products, BadRowKeepsTheEarlierFile) {
  std::string text = two_year_profile();
  // The fourth step's first row gets a temperature that is not a number.
  std::size_t row = 0;
  for (int k = 0; k < 3 + 9; ++k) row = text.find('\n', row) + 1;
  text.replace(row + 42, 7, "  abc  ");
  write_file(dir.file("p.txt"), text);
  write_file(dir.file("thaw.csv"), "OLD\n");
  ChildResult r = run({"--thaw", "thaw.csv", "p.txt"});
  EXPECT_EQ(r.status, 59) << r.err;
  EXPECT_NE(r.err.find("severe (59)"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(dir.file("thaw.csv")), "OLD\n");
}

TEST_F(Products, UnwritableFileEndsTheRunBeforeReading) {
  ChildResult r = run({"--thaw", dir.file("no/such/folder/t.csv"), "p.txt"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.status, 3);
  EXPECT_NE(r.err.find("t.csv"), std::string::npos) << r.err;
}

}  // namespace
