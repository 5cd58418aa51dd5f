// The calendar of time steps: carries of hours and days past their range
// into the next day and year, as the products and pictures count them.
#include "profile/step_time.h"

#include <gtest/gtest.h>

namespace depthseries {
namespace {

NodeRow row(int year, int day, int hour, int minute = 0) {
  NodeRow r{};
  r.year = year;
  r.day_of_year = day;
  r.hour = hour;
  r.minute = minute;
  return r;
}

TEST(StepTime, HoursAndDaysCarryIntoTheNextYear) {
  struct Case {
    NodeRow row;
    std::int32_t year;
    std::int64_t into_year;  // minutes since 1 January 00:00 of `year`
  };
  const Case cases[] = {
      {row(2007, 365, 23, 59), 2007, 364 * 1440 + 23 * 60 + 59},
      // Hour 24 of 31 December is the next year's first minute.
      {row(2007, 365, 24), 2008, 0},
      {row(2008, 366, 24), 2009, 0},
      {row(2008, 365, 24), 2008, 365 * 1440},
      {row(2007, 366, 0), 2008, 0},
      {row(2007, 365, 48, 30), 2008, 1440 + 30},
      {row(2008, 1, 0), 2008, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.row.year << " day " << c.row.day_of_year << " hour " << c.row.hour);
    StepStamp s = step_stamp(c.row);
    EXPECT_EQ(s.year, c.year);
    EXPECT_EQ(s.into_year, c.into_year);
    EXPECT_EQ(s.minutes - step_minutes(row(c.year, 1, 0)), c.into_year);
  }
}

}  // namespace
}  // namespace depthseries
