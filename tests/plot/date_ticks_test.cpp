// Time-axis ticks at calendar boundaries, labelled for what they stand at.
#include "app/plot/date_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace depthseries {
namespace {

constexpr double kDay = 86400.0;
// 2008-04-14 00:00 and 2008-01-01 00:00 in seconds since 1970.
constexpr double kApril14 = 13983 * kDay;
constexpr double kJan2008 = 13879 * kDay;

// An axis of 90 label characters: a wide picture's.
constexpr double kRoom = 90.0;

std::vector<std::string> labels(double t0, double t1, double room = kRoom) {
  DateTick ticks[kDateTicksMax];
  int n = date_ticks(t0, t1, room, ticks);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(ticks[i].label);
  return out;
}

TEST(DateTicks, SpacingAndLabelsFollowTheSpan) {
  struct Case {
    double t0, t1;
    std::vector<std::string> expected;
  } cases[] = {
      {kApril14,
       kApril14 + 71 * 3600.0,
       {"04-14 00:00", "04-14 12:00", "04-15 00:00", "04-15 12:00", "04-16 00:00", "04-16 12:00"}},
      {kApril14 + 3600.0,
       kApril14 + 5 * kDay,
       {"2008-04-15", "2008-04-16", "2008-04-17", "2008-04-18", "2008-04-19"}},
      // Months start on their first day, leap February included.
      {kJan2008 + 10 * kDay,
       kJan2008 + 200 * kDay,
       {"2008-02", "2008-03", "2008-04", "2008-05", "2008-06", "2008-07"}},
      // Twelve years from mid-2000: every second 1 January.
      {kJan2008 - 7.5 * 365.25 * kDay,
       kJan2008 + 4.5 * 365.25 * kDay,
       {"2002", "2004", "2006", "2008", "2010", "2012"}},
  };
  for (const Case& c : cases) EXPECT_EQ(labels(c.t0, c.t1), c.expected);
  DateTick ticks[kDateTicksMax];
  ASSERT_EQ(date_ticks(kJan2008 + 10 * kDay, kJan2008 + 200 * kDay, kRoom, ticks), 6);
  EXPECT_EQ(ticks[1].seconds, kJan2008 + 60 * kDay);  // 1 March 2008: 31 + 29 days in
}

// Whatever the span, the room and the year (four digits, or the expanded
// six characters of -00100 and +12000, or the change from one to the other
// at 10000), the labels' extents (each label centred on its tick, as wide
// as its characters) never overlap and keep a character apart.
TEST(DateTicks, LabelsNeverOverlap) {
  const double years = 365.25 * kDay;
  // 2008-04-14, about -0100-04-14, about 12000-04-14, and 9990-01-01.
  for (double origin :
       {kApril14, kApril14 - 2108 * years, kApril14 + 9992 * years, kJan2008 + 7982 * years}) {
    for (double room : {20.0, 35.0, 60.0, 90.0, 160.0}) {
      for (double span : {3600.0, 6 * 3600.0, 71 * 3600.0, 9 * kDay, 40 * kDay, 400 * kDay,
                          6 * years, 25 * years, 300 * years}) {
        double t0 = origin + 1234.0, t1 = t0 + span;
        DateTick ticks[kDateTicksMax];
        int n = date_ticks(t0, t1, room, ticks);
        double per_second = room / span;
        for (int i = 1; i < n; ++i) {
          double half_widths = 0.5 * static_cast<double>(std::string(ticks[i - 1].label).size() +
                                                         std::string(ticks[i].label).size());
          double gap = (ticks[i].seconds - ticks[i - 1].seconds) * per_second - half_widths;
          EXPECT_GE(gap, 1.0) << origin << " " << room << " " << span << " " << ticks[i].label;
        }
      }
    }
  }
}

TEST(DateTicks, CaptionCarriesTheYearWhenLabelsDoNot) {
  char caption[40];
  date_caption(kApril14, kApril14 + 2 * kDay, kRoom, caption, sizeof caption);
  EXPECT_STREQ(caption, "Time (2008)");
  date_caption(kJan2008 - kDay, kJan2008 + kDay, kRoom, caption, sizeof caption);
  EXPECT_STREQ(caption, "Time (2007-2008)");
  date_caption(kJan2008, kJan2008 + 100 * kDay, kRoom, caption, sizeof caption);
  EXPECT_STREQ(caption, "Time");
  date_caption(kJan2008 + kDay, kJan2008 - kDay, kRoom, caption, sizeof caption);
  EXPECT_STREQ(caption, "Time (2007-2008)");
}

// Any year a profile may hold: far ahead (minutes since 1970 no longer fit
// 32 bits after 6053), before year 0 (expanded years), and a time axis that
// runs backwards (the same ticks).
TEST(DateTicks, AnyYearAndEitherDirection) {
  constexpr double kJan7000 = 1837170 * kDay;
  constexpr double kJanMinus100 = -756052 * kDay;
  const double years = 365.25 * kDay;
  EXPECT_EQ(labels(kJan7000 - 7.5 * years, kJan7000 + 4.5 * years),
            (std::vector<std::string>{"6994", "6996", "6998", "7000", "7002", "7004"}));
  EXPECT_EQ(labels(kJanMinus100 - 7.5 * years, kJanMinus100 + 4.5 * years),
            (std::vector<std::string>{"-00106", "-00104", "-00102", "-00100", "-00098", "-00096"}));
  EXPECT_EQ(labels(kJanMinus100 + kDay, kJanMinus100 + 5 * kDay),
            (std::vector<std::string>{"-00100-01-02", "-00100-01-03", "-00100-01-04",
                                      "-00100-01-05", "-00100-01-06"}));
  EXPECT_EQ(labels(kJan2008 + 200 * kDay, kJan2008 + 10 * kDay),
            labels(kJan2008 + 10 * kDay, kJan2008 + 200 * kDay));
  char caption[40];
  date_caption(kJanMinus100 - kDay, kJanMinus100 + kDay, kRoom, caption, sizeof caption);
  EXPECT_STREQ(caption, "Time (-00101 to -00100)");
  EXPECT_EQ(date_ticks(std::nan(""), 0.0, kRoom, nullptr), 0);
}

}  // namespace
}  // namespace depthseries
