/*
 * Tests walk_layout, which performs the items of a parsed RecordLayout in order and takes one
 * OutValue per data item. Output goes through a RecordSink: put writes bytes at a 1-based column,
 * set_hold marks the current record, and end_record closes it. Collected turns those calls back
 * into record texts for comparison. The cases cover exact column output, stopping when values run
 * out, resuming for values left over, and the conditions returned on failure.
 */
#include "recordio/output/layout_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recordio/common/conditions.h"

using namespace depthseries;

namespace {

// Collects the records of a walk; put can be made to fail past a column.
struct Collected {
  struct Record {
    std::string text;
    bool held;
  };
  std::vector<Record> records;
  std::string area;
  bool hold = false;
  std::size_t fail_past = 0;  // 0: never

  // The area grows with blanks to reach the column. With fail_past set, a write whose last column
  // passes it fails: under "(3(I5))" and fail_past 10, the third I5 covers columns 11 to 15 and
  // fails.
  static int put(void* c, std::size_t column, const char* bytes, std::size_t n) {
    auto* self = static_cast<Collected*>(c);
    if (self->fail_past != 0 && column + n - 1 > self->fail_past) return kCondRecordOverflow;
    if (self->area.size() < column - 1 + n) self->area.resize(column - 1 + n, ' ');
    self->area.replace(column - 1, n, bytes, n);
    return 0;
  }
  static void set_hold(void* c) { static_cast<Collected*>(c)->hold = true; }
  // Clearing the area and the hold flag here makes a hold belong only to the record current when
  // set_hold ran.
  static int end_record(void* c) {
    auto* self = static_cast<Collected*>(c);
    self->records.push_back({self->area, self->hold});
    self->area.clear();
    self->hold = false;
    return 0;
  }
  RecordSink sink() { return RecordSink{this, put, set_hold, end_record}; }
};

struct Walked {
  int condition;
  std::vector<Collected::Record> records;
};

// Takes values by value, so braced lists can be passed directly.
Walked walk(const RecordLayout& layout, std::vector<OutValue> values) {
  Collected c;
  int cond = walk_layout(layout, values.data(), static_cast<int>(values.size()), c.sink());
  return {cond, c.records};
}

std::vector<std::string> texts(const Walked& w) {
  std::vector<std::string> t;
  for (const auto& r : w.records) t.push_back(r.text);
  return t;
}

using Texts = std::vector<std::string>;

// Widths add to 4*5+3+2+1+2*9+4*12+3+1 = 96 columns.
constexpr RecordLayout DATA_RECORD = make_layout("(4(I5), 3X, A2, 1X, 2(F9.3), 4(E12.4), 3X, A1)");

TEST(LayoutWalk, DepthSampleRecordIsNinetySixColumns) {
  Walked w =
      walk(DATA_RECORD, {out_integer(2008), out_integer(45), out_integer(6), out_integer(30),
                         out_text("SM", 2), out_real(0.5), out_real(282.5), out_real(0.1234),
                         out_real(0.0), out_real(0.1234), out_real(0.000012), out_text("F", 1)});
  ASSERT_EQ(w.condition, 0);
  ASSERT_EQ(w.records.size(), 1u);
  EXPECT_EQ(w.records[0].text,
            " 2008   45    6   30   SM     0.500  282.500  0.1234E+00  0.0000E+00"
            "  0.1234E+00  0.1200E-04   F");
  EXPECT_FALSE(w.records[0].held);
  // A blank last value still occupies column 96; overflowing fields each
  // show their own asterisks and leave the others alone.
  w = walk(DATA_RECORD, {out_integer(100000), out_integer(45), out_integer(-10000), out_integer(30),
                         out_text("SM", 2), out_real(1e6), out_real(282.5), out_real(-0.1234),
                         out_real(0.0), out_real(0.1234), out_real(0.000012), out_text(" ", 1)});
  ASSERT_EQ(w.condition, 0);
  // 100000 and -10000 each need six columns, so their I5 fields show five asterisks. 1e6 fills
  // F9.3 with nine. A blank A1 still writes column 96.
  EXPECT_EQ(texts(w), Texts{"*****   45*****   30   SM *********  282.500 -0.1234E+00"
                            "  0.0000E+00  0.1234E+00  0.1200E-04    "});
  EXPECT_EQ(w.records[0].text.size(), 96u);
}

TEST(LayoutWalk, LiteralsFieldsAndSkips) {
  constexpr RecordLayout freq = make_layout("(\"freq_id: \", I10)");
  Walked w = walk(freq, {out_integer(15)});
  // I10 right-aligns 15 after the 10-character literal, so the record has 19 columns.
  EXPECT_EQ(texts(w), Texts{"freq_id:         15"});
  // A skip moves the column only: the record ends at the last column written.
  constexpr RecordLayout skips = make_layout("(2X, 'ab', 3X)");
  EXPECT_EQ(texts(walk(skips, {})), Texts{"  ab"});
  constexpr RecordLayout only_skip = make_layout("(5X)");
  EXPECT_EQ(texts(walk(only_skip, {})), Texts{""});
  constexpr RecordLayout text_no_width = make_layout("(A, '|', A)");
  EXPECT_EQ(texts(walk(text_no_width, {out_text("abc", 3), out_text("de", 2)})), Texts{"abc|de"});
}

TEST(LayoutWalk, ValuesRunningOutStopAtTheNextDataItem) {
  // When values run out, the walk performs control items up to the next data item and stops. With
  // one value: "a", " 7", " b", then the stop before the second I2.
  constexpr RecordLayout abc = make_layout("(\"a\",I2,\" b\",I2,\" c\")");
  EXPECT_EQ(texts(walk(abc, {out_integer(7)})), Texts{"a 7 b"});
  // With no values at all only the leading control items are performed.
  EXPECT_EQ(texts(walk(abc, {})), Texts{"a"});
  EXPECT_EQ(texts(walk(abc, {out_integer(1), out_integer(2)})), Texts{"a 1 b 2 c"});
  // DATA_RECORD opens with data items, so with no values only an empty record is ended.
  EXPECT_EQ(texts(walk(DATA_RECORD, {})), Texts{""});
}

TEST(LayoutWalk, PromptAndNoteRecords) {
  constexpr RecordLayout prompt = make_layout("(\" Enter the target depth in meters \",$)");
  Walked w = walk(prompt, {});
  ASSERT_EQ(w.records.size(), 1u);
  EXPECT_EQ(w.records[0].text, " Enter the target depth in meters ");
  EXPECT_EQ(w.records[0].text.size(), 34u);
  EXPECT_TRUE(w.records[0].held);

  constexpr RecordLayout note = make_layout(
      "(\" You can enter as many depths as you like. You will be asked for them \", /, "
      "\"one at a time. Each depth has its own output file. \", $)");
  w = walk(note, {});
  ASSERT_EQ(w.records.size(), 2u);
  EXPECT_EQ(w.records[0].text,
            " You can enter as many depths as you like. You will be asked for them ");
  EXPECT_FALSE(w.records[0].held);
  EXPECT_EQ(w.records[1].text, "one at a time. Each depth has its own output file. ");
  EXPECT_TRUE(w.records[1].held);

  // A hold applies to the record current when it is performed.
  constexpr RecordLayout hold_then_new = make_layout("('a',$,/,'b')");
  w = walk(hold_then_new, {});
  ASSERT_EQ(w.records.size(), 2u);
  EXPECT_TRUE(w.records[0].held);
  EXPECT_FALSE(w.records[1].held);

  // A layout ending in a new record item writes an empty record after it.
  constexpr RecordLayout trailing_new = make_layout("('a',/)");
  EXPECT_EQ(texts(walk(trailing_new, {})), (Texts{"a", ""}));
}

TEST(LayoutWalk, ValuesLeftAtTheEndResumeInANewRecord) {
  // No group: the whole layout again.
  constexpr RecordLayout plain = make_layout("(I2,'x')");
  // Without a group, each extra value restarts the whole layout in a new record.
  EXPECT_EQ(texts(walk(plain, {out_integer(1), out_integer(2), out_integer(3)})),
            (Texts{" 1x", " 2x", " 3x"}));
  // The last group opened at the outermost level, with its full count.
  constexpr RecordLayout groups = make_layout("(2(I2),'-',3(I1))");
  std::vector<OutValue> v;
  for (int i = 1; i <= 11; ++i) v.push_back(out_integer(i));
  // After " 1 2-345", the walk resumes at 3(I1) with its full count: "678", then 9. The values 10
  // and 11 do not fit I1, so each becomes "*".
  EXPECT_EQ(texts(walk(groups, v)), (Texts{" 1 2-345", "678", "9**"}));
  constexpr RecordLayout lead = make_layout("('h',2(I2))");
  // Resuming at 2(I2) skips the leading 'h'.
  EXPECT_EQ(texts(walk(lead, {out_integer(1), out_integer(2), out_integer(3), out_integer(4),
                              out_integer(5)})),
            (Texts{"h 1 2", " 3 4", " 5"}));
}

TEST(LayoutWalk, Failures) {
  // A layout without data items given values.
  constexpr RecordLayout literal_only = make_layout("('abc')");
  // The condition comes back before any record is ended.
  Walked w = walk(literal_only, {out_integer(1)});
  EXPECT_EQ(w.condition, kCondFormatLoop);
  EXPECT_TRUE(w.records.empty());
  // Resuming at a group without data items would never take a value.
  constexpr RecordLayout dead_group = make_layout("(I2,2('x'))");
  // " 1xx" is ended before the loop condition is returned.
  w = walk(dead_group, {out_integer(1), out_integer(2)});
  EXPECT_EQ(w.condition, kCondFormatLoop);
  EXPECT_EQ(texts(w), Texts{" 1xx"});

  struct {
    const char* what;
    OutValue value;
    RecordLayout layout;
  } const mismatches[] = {
      {"real in I", out_real(1.0), make_layout("(I5)")},
      {"text in I", out_text("a", 1), make_layout("(I5)")},
      {"integer in F", out_integer(1), make_layout("(F9.3)")},
      {"integer in E", out_integer(1), make_layout("(E12.4)")},
      {"text in E", out_text("a", 1), make_layout("(E12.4)")},
      {"integer in A2", out_integer(1), make_layout("(A2)")},
      {"real in A", out_real(1.0), make_layout("(A)")},
  };
  for (const auto& m : mismatches) {
    // Each value kind that does not fit its edit item gives kCondTypeMismatch.
    EXPECT_EQ(walk(m.layout, {m.value}).condition, kCondTypeMismatch) << m.what;
  }

  // The sink's own failure stops the walk and is handed back.
  Collected c;
  c.fail_past = 10;
  OutValue three[] = {out_integer(1), out_integer(2), out_integer(3)};
  constexpr RecordLayout wide = make_layout("(3(I5))");
  // end_record is never reached, so no record is kept.
  EXPECT_EQ(walk_layout(wide, three, 3, c.sink()), kCondRecordOverflow);
  EXPECT_TRUE(c.records.empty());
}

}  // namespace
