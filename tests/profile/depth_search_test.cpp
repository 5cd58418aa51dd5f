/*
 * Builds small profile blocks and checks what find_depth_sample returns for a target depth:
 * interpolation between two neighbouring nodes, the exact rounding of that arithmetic, copies at
 * an exact node, and no sample outside the nodes. make_block fills the rows, and each test passes
 * a node count with a target. The expected values come from the arithmetic traced by hand.
 */
#include "profile/depth_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/support/profile_reference.h"

using namespace depthseries;

namespace {

// One node as a test gives it: depth, ground temperature, a two-character code and a flag;
// make_block derives the other fields from these.
struct Node {
  double depth, grtemp;
  const char* uscs;
  char flag;
};

// Rows are filled from index 1, leaving row 0 zeroed. Time fields come from the index, so the
// second node always has year 2002, day 12, hour 2 and minute 32. The moisture fields are fixed
// fractions of grtemp, so every real field differs between nodes.
ProfileBlock make_block(std::initializer_list<Node> nodes) {
  ProfileBlock b{};
  int i = 1;
  for (const Node& n : nodes) {
    NodeRow& r = b.rows[i];
    r.year = 2000 + i;
    r.day_of_year = 10 + i;
    r.hour = i;
    r.minute = 30 + i;
    std::memcpy(r.uscs, n.uscs, 2);
    r.depth = n.depth;
    r.grtemp = n.grtemp;
    r.water = n.grtemp / 1000.0;
    r.ice = n.grtemp / 2000.0;
    r.water_ice = n.grtemp / 4000.0;
    r.vapour = n.grtemp / 1e7;
    r.ft_flag = n.flag;
    ++i;
  }
  return b;
}

// Worked case: nodes at 0.25 (280) and 0.75 (290), target 0.5, each node weighted by its distance
// to the other, gives 285.
TEST(DepthSearch, InterpolatesBetweenNeighbours) {
  struct Case {
    double upper, lower, target, grtemp;
  } cases[] = {
      {0.25, 0.75, 0.5, 285.0},
      {0.0, 1.0, 0.25, 282.5},
      // d2 = 0.04999999999999999, dt = 0.19999999999999998 in doubles.
      {0.10, 0.30, 0.15, 282.5},
  };
  for (const Case& c : cases) {
    ProfileBlock b = make_block({{c.upper, 280.0, "SM", 'A'}, {c.lower, 290.0, "CL", 'Z'}});
    DepthSample s{};
    ASSERT_TRUE(find_depth_sample(b, 2, c.target, &s)) << c.target;
    EXPECT_EQ(s.grtemp, c.grtemp) << c.target;
    EXPECT_EQ(s.depth, c.target);
    // Text fields from the upper node, time fields from the lower one.
    EXPECT_EQ(std::memcmp(s.uscs, "SM", 2), 0);
    EXPECT_EQ(s.ft_flag, 'A');
    EXPECT_EQ(s.year, 2002);
    EXPECT_EQ(s.day_of_year, 12);
    EXPECT_EQ(s.hour, 2);
    EXPECT_EQ(s.minute, 32);
  }
}

TEST(DepthSearch, RoundsEachOperationOnItsOwn) {
  // The quotient of the rounded sum of rounded products by d1 + d2.
  ProfileBlock b = make_block({{0.1, 0.1, "SM", 'A'}, {0.7, 0.3, "SM", 'B'}});
  b.rows[1].water = 0.1;
  b.rows[2].water = 0.7;
  DepthSample s{};
  // volatile forces each step to be rounded to a double in turn, so the expected value repeats the
  // code's order of operations bit for bit.
  volatile double target = 0.35;
  ASSERT_TRUE(find_depth_sample(b, 2, target, &s));
  volatile double d1 = 0.7 - target;
  volatile double d2 = target - 0.1;
  volatile double dt = d1 + d2;
  volatile double p1 = d1 * 0.1;
  volatile double p2 = d2 * 0.7;
  volatile double sum = p1 + p2;
  EXPECT_EQ(s.water, sum / dt);
}

// 0.75 is exactly the lower node of the pair (2, 3), so its values, vapour included, come back
// unchanged.
TEST(DepthSearch, ExactLowerNodeCopiesIt) {
  ProfileBlock b =
      make_block({{0.0, 280.0, "SM", 'A'}, {0.25, 282.0, "SM", 'B'}, {0.75, 286.0, "CL", 'Z'}});
  DepthSample s{};
  ASSERT_TRUE(find_depth_sample(b, 3, 0.75, &s));
  EXPECT_EQ(s.grtemp, 286.0);
  EXPECT_EQ(s.vapour, b.rows[3].vapour);
  EXPECT_EQ(std::memcmp(s.uscs, "CL", 2), 0);
  EXPECT_EQ(s.ft_flag, 'Z');
}

TEST(DepthSearch, TopNodeIsTheInterpolatedCaseWithZeroD2) {
  ProfileBlock b = make_block({{0.0, 280.0, "SM", 'A'}, {0.25, 282.0, "ML", 'B'}});
  DepthSample s{};
  ASSERT_TRUE(find_depth_sample(b, 2, 0.0, &s));
  EXPECT_EQ(s.grtemp, 280.0);
  EXPECT_EQ(std::memcmp(s.uscs, "SM", 2), 0);
  EXPECT_EQ(s.ft_flag, 'A');
  EXPECT_EQ(s.year, 2002);
}

TEST(DepthSearch, NoSampleOutsideTheNodes) {
  ProfileBlock b = make_block({{0.1, 280.0, "SM", 'A'}, {0.5, 282.0, "SM", 'B'}});
  DepthSample s{};
  EXPECT_FALSE(find_depth_sample(b, 2, 0.05, &s));
  EXPECT_FALSE(find_depth_sample(b, 2, 0.6, &s));
  // NaN compares false with every depth, so no pair brackets it.
  EXPECT_FALSE(find_depth_sample(b, 2, std::nan(""), &s));
  // A single node has no pair.
  EXPECT_FALSE(find_depth_sample(b, 1, 0.1, &s));
}

TEST(DepthSearch, FirstBracketingPairInRowOrderDecides) {
  // Equal neighbours at the target: j = 2 is exact at the lower node.
  ProfileBlock same =
      make_block({{0.5, 280.0, "SM", 'A'}, {0.5, 290.0, "CL", 'B'}, {0.5, 300.0, "GW", 'C'}});
  DepthSample s{};
  ASSERT_TRUE(find_depth_sample(same, 3, 0.5, &s));
  EXPECT_EQ(s.grtemp, 290.0);
  EXPECT_EQ(s.ft_flag, 'B');
  // Depths not increasing: two bracketing pairs, the first one wins.
  ProfileBlock zigzag = make_block({{0.0, 280.0, "SM", 'A'},
                                    {1.0, 290.0, "SM", 'B'},
                                    {0.0, 300.0, "SM", 'C'},
                                    {1.0, 310.0, "SM", 'D'}});
  // Pair (1, 2) gives 285; pair (3, 4) would give 305.
  ASSERT_TRUE(find_depth_sample(zigzag, 4, 0.5, &s));
  EXPECT_EQ(s.grtemp, 285.0);
  EXPECT_EQ(s.year, 2002);
}

}  // namespace
