// Text handed to the plotting library: '#' doubled, and every byte that is
// not part of a well-formed UTF-8 character shown as U+FFFD (the library
// drops a whole title that holds one).
#include "app/plot/plot_text.h"

#include <gtest/gtest.h>

#include <string>

namespace depthseries {
namespace {

std::string escaped(const std::string& text, std::size_t cap = 256) {
  std::string out(cap, 'x');
  canvas_escape(text.c_str(), out.data(), cap);
  return out.c_str();
}

TEST(PlotText, InvalidBytesBecomeTheReplacementCharacter) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string text, shown;
  } const cases[] = {
      {"Site #3", "Site ##3"},
      {"Ny-\xC3\x85lesund 3\xE2\x80\xAF"
       "m \xF0\x9F\x8C\xA1",
       "Ny-\xC3\x85lesund 3\xE2\x80\xAF"
       "m \xF0\x9F\x8C\xA1"},
      {"Ny-\xC5lesund", "Ny-" + r + "lesund"},  // Latin-1
      {"\xC3", r},                              // cut before its continuation
      {"\xE2\x80", r + r},                      // cut three-byte character
      {"\xC0\xAF", r + r},                      // overlong '/'
      {"\xED\xA0\x80", r + r + r},              // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},      // past U+10FFFF
      {"\x80#\xFF", r + "##" + r},
  };
  for (const Case& c : cases) EXPECT_EQ(escaped(c.text), c.shown) << c.text;
}

TEST(PlotText, CutBeforeACharacterThatDoesNotFit) {
  EXPECT_EQ(escaped("ab\xFF", 5), "ab");      // U+FFFD needs 3 bytes and the NUL
  EXPECT_EQ(escaped("ab\xC3\x85", 4), "ab");  // no half character
  EXPECT_EQ(escaped("a#", 3), "a");           // no half escape
  EXPECT_EQ(escaped("ab\xC3\x85", 5), "ab\xC3\x85");
}

}  // namespace
}  // namespace depthseries
