// The layout notation as the program writes it: parsed at compile time into
// flat item tables with groups matched.
#include "recordio/common/layout.h"

#include <gtest/gtest.h>

using namespace depthseries;

namespace {

constexpr RecordLayout SAMPLE = make_layout("(4(I5), 3X, A2, 1X, 2(F9.3), 4(E12.4), 3X, A1)");
static_assert(SAMPLE.count == 14 && SAMPLE.has_data_item);
static_assert(SAMPLE.items[0].kind == EditKind::kGroupOpen && SAMPLE.items[0].count == 4 &&
              SAMPLE.items[0].match == 2 && SAMPLE.items[2].match == 0);

TEST(Layout, ItemsOfTheNotation) {
  constexpr RecordLayout prompt = make_layout(R"((" Enter the target depth in meters ", $))");
  EXPECT_FALSE(prompt.has_data_item);
  ASSERT_EQ(prompt.count, 2);
  EXPECT_EQ(prompt.items[0].kind, EditKind::kLiteral);
  EXPECT_EQ(prompt.items[0].width, 34);
  EXPECT_EQ(std::string(prompt.notation + prompt.items[0].text, 34),
            " Enter the target depth in meters ");
  EXPECT_EQ(prompt.items[1].kind, EditKind::kHold);

  // Slash and dollar separate items with or without commas.
  constexpr RecordLayout a = make_layout(R"(("a"/"b"$))");
  constexpr RecordLayout b = make_layout(R"(("a", /, "b", $))");
  ASSERT_EQ(a.count, b.count);
  for (int i = 0; i < a.count; ++i) EXPECT_EQ(a.items[i].kind, b.items[i].kind) << i;

  constexpr RecordLayout fields = make_layout("(I10, F9.3, E12.4, A, A2, 12X)");
  const EditKind kinds[] = {EditKind::kInteger, EditKind::kFixed,     EditKind::kExponent,
                            EditKind::kText,    EditKind::kTextWidth, EditKind::kSkip};
  ASSERT_EQ(fields.count, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(fields.items[i].kind, kinds[i]) << i;
  EXPECT_EQ(fields.items[1].width, 9);
  EXPECT_EQ(fields.items[1].digits, 3);
  EXPECT_EQ(fields.items[5].count, 12);
}

TEST(Layout, RepeatCountOnOneItemIsMarked) {
  // 2I5 walks like 2(I5) but is not a group the walk resumes at.
  constexpr RecordLayout l = make_layout("(2I5)");
  ASSERT_EQ(l.count, 3);
  EXPECT_EQ(l.items[0].kind, EditKind::kGroupOpen);
  EXPECT_EQ(l.items[0].digits, 1);
  EXPECT_EQ(make_layout("(2(I5))").items[0].digits, 0);
}

}  // namespace
