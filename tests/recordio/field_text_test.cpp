/*
 * Checks edit_text, which writes a text value into a field of width w. A shorter value is padded
 * with blanks on the left, and a longer one is cut to its first w characters; the call must return
 * w.
 */
#include <gtest/gtest.h>

#include <string>

#include "recordio/output/output.h"

using namespace depthseries;

namespace {

std::string text_field(const char* value, int w) {
  // The '?' fill would show up in the result if edit_text left any byte of the field unwritten.
  std::string out(static_cast<std::size_t>(w), '?');
  int length = static_cast<int>(std::string(value).size());
  EXPECT_EQ(edit_text(value, length, w, out.data()), w);
  return out;
}

TEST(FieldText, WidthPadsOnTheLeftOrCuts) {
  struct {
    const char* value;
    int w;
    const char* text;
  } const cases[] = {
      {"SM", 2, "SM"}, {"F", 2, " F"},       {"F", 1, "F"},        {"SM", 1, "S"},
      {" ", 1, " "},   {"abc", 6, "   abc"}, {"abcdef", 3, "abc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_field(c.value, c.w), c.text) << c.value << " in A" << c.w;
  }
}

TEST(FieldText, WithoutWidthIsTheValueItself) {
  // A passes the value's own length as w.
  EXPECT_EQ(text_field("any text at all", 15), "any text at all");
}

}  // namespace
