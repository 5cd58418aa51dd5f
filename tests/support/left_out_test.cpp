// Stands for the tests of a feature this build left out: one skipped test
// that says why, so that a run of the suite lists what it did not try.
#include <gtest/gtest.h>

TEST(LeftOut, FEATURE_TESTS) { GTEST_SKIP() << LEFT_OUT_REASON; }
