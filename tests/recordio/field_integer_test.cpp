/*
 * Checks that edit_integer writes a right-justified integer field of exactly w columns and returns
 * w. When the digits, with a minus sign for a negative value, do not fit, every column is filled
 * with asterisks: 100000 and -10000 overflow I5, while INT_MIN needs I11.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "recordio/output/output.h"

using namespace depthseries;

namespace {

std::string integer_field(int value, int w) {
  // Filled with '?' so a column the editor skips shows up.
  std::string out(static_cast<std::size_t>(w), '?');
  EXPECT_EQ(edit_integer(value, w, out.data()), w);
  return out;
}

struct IntegerCase {
  int value;
  int w;
  const char* text;
};

TEST(FieldInteger, WorkedFieldTexts) {
  const IntegerCase cases[] = {
      {2008, 5, " 2008"},
      {0, 5, "    0"},
      {-5, 5, "   -5"},
      {99999, 5, "99999"},
      {-9999, 5, "-9999"},
      {100000, 5, "*****"},
      {-10000, 5, "*****"},
      {7, 10, "         7"},
      {INT_MAX, 10, "2147483647"},
      {-999999999, 10, "-999999999"},
      {-1000000000, 10, "**********"},
      {INT_MIN, 10, "**********"},
      {INT_MIN, 5, "*****"},
      {INT_MIN, 11, "-2147483648"},
      {INT_MIN, 13, "  -2147483648"},
      {0, 1, "0"},
      {9, 1, "9"},
      {10, 1, "*"},
      {-1, 1, "*"},
      {-1, 2, "-1"},
      {45, 5, "   45"},
  };
  for (const IntegerCase& c : cases) {
    EXPECT_EQ(integer_field(c.value, c.w), c.text) << c.value << " in I" << c.w;
  }
}

}  // namespace
