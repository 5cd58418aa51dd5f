// The section's colour classes: round steps, 0 °C on an edge, few classes.
#include "app/plot/colour_classes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace depthseries {
namespace {

TEST(ColourClasses, RoundStepsWithZeroOnAnEdge) {
  struct Case {
    double lo, hi, step, first, count;
  } cases[] = {
      {-5.5, 7.2, 1.0, -6.0, 14},    // the example's range
      {-0.3, 0.4, 0.05, -0.3, 14},   // a narrow one
      {-25.0, 3.0, 2.0, -26.0, 15},  //
      {-30.0, 18.0, 5.0, -30.0, 10},
      {2.0, 9.0, 1.0, -1.0, 10},  // all warm: one class below 0 °C still
      {-12.0, 12.0, 2.0, -12.0, 12},
      {-38.0, 1.0, 5.0, -40.0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lo);
    ColourClasses k = colour_classes(c.lo, c.hi);
    EXPECT_DOUBLE_EQ(k.step, c.step);
    EXPECT_DOUBLE_EQ(k.lo, c.first);
    EXPECT_EQ(k.count, c.count);
    EXPECT_LE(k.count, kColourClassesMax);
    EXPECT_LE(k.lo, c.lo);
    EXPECT_GE(k.hi(), c.hi);
    // Every edge a whole multiple of the step, 0 °C among them.
    bool zero = false;
    for (int e = 0; e <= k.count; ++e) {
      double m = k.edge(e) / k.step;
      EXPECT_NEAR(m, std::round(m), 1e-9);
      zero = zero || std::fabs(k.edge(e)) < 1e-12;
    }
    EXPECT_TRUE(zero);
  }
  ColourClasses k = colour_classes(-5.5, 7.2);
  EXPECT_EQ(k.of(-0.01), 5);
  EXPECT_EQ(k.of(0.0), 6);
  EXPECT_EQ(k.of(-100.0), 0);
  EXPECT_EQ(k.of(100.0), 13);
}

}  // namespace
}  // namespace depthseries
