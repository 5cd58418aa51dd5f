// The quick roads of fixed-column fields against the full conversions. A
// column learns a plan from one field and converts the next fields that fit
// it without reading them character by character, so the corpus comes in
// families: one shape, then many fields of that shape with other digits and
// signs, then fields one character away from it, and the nasty texts of the
// grammar in between. Whenever a quick road takes a field, the full
// conversion must give the same status and the same bits.
#include "profile/field_quick.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "profile/line_shape.h"
#include "profile/profile_reader.h"
#include "profile/row_fields.h"
#include "profile_model.h"
#include "recordio/common/conditions.h"
#include "recordio/input/free_form.h"
#include "recordio/input/input.h"
#include "tests/support/exit_status.h"
#include "tests/support/profile_reference.h"

using namespace depthseries;

namespace {

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// A row line as the reader holds it: 101 columns, then NULs. The shape and
// the fields are placed from column 2, as the reader places them.
struct RowLine {
  char bytes[kProfileLineLength + 16] = {};
  RowLine() { std::memset(bytes, ' ', kProfileLineLength); }
  char* shaped() { return bytes + 1; }
};

// Any character a field or its neighbours may hold.
const char ANY[] = "0123456789 .+-eEdDqQ,/*()'\"Tf\tx";
char any_char(std::mt19937_64& rng) { return ANY[rng() % (sizeof ANY - 1)]; }

std::string digits(std::mt19937_64& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

// A number of random shape: blanks, sign, digits, point, digits, an exponent
// in one of its forms, then sometimes what may end it and more; cut or
// blank-padded (on either side) to w columns.
std::string number_shape(std::mt19937_64& rng, int w) {
  static const char* const LETTERS[] = {"E", "e", "D", "d", "Q", "q"};
  std::string s(rng() % 3, ' ');
  int sign = static_cast<int>(rng() % 4);
  if (sign == 1) s += '-';
  if (sign == 2) s += '+';
  s += digits(rng, static_cast<int>(rng() % 5));
  if (rng() % 4 != 0) s += '.' + digits(rng, static_cast<int>(rng() % 7));
  switch (rng() % 5) {
    case 0:
    case 1:
      break;
    case 2:  // letter, sign, digits
      s += LETTERS[rng() % 6];
      s += rng() % 2 ? '-' : '+';
      s += digits(rng, static_cast<int>(rng() % 4));
      break;
    case 3:  // letter alone, digits or none
      s += LETTERS[rng() % 6];
      s += digits(rng, static_cast<int>(rng() % 4));
      break;
    default:  // sign alone
      s += rng() % 2 ? '-' : '+';
      s += digits(rng, static_cast<int>(1 + rng() % 3));
  }
  if (rng() % 5 == 0) {
    static const char ENDS[] = " \t,/)*x";
    s += ENDS[rng() % (sizeof ENDS - 1)];
    for (int k = static_cast<int>(rng() % 3); k > 0; --k) s += any_char(rng);
  }
  if (static_cast<int>(s.size()) > w) s.resize(static_cast<std::size_t>(w));
  std::size_t pad = static_cast<std::size_t>(w) - s.size();
  return rng() % 2 ? std::string(pad, ' ') + s : s + std::string(pad, ' ');
}

// The same shape with other digits and signs.
std::string same_shape(std::mt19937_64& rng, std::string s) {
  bool zero = rng() % 8 == 0;
  for (char& c : s) {
    if (c >= '0' && c <= '9') c = zero ? '0' : static_cast<char>('0' + rng() % 10);
    if (c == '+' || c == '-') c = rng() % 2 ? '+' : '-';
  }
  return s;
}

// Texts the grammar treats in every way but the plain one.
const std::vector<std::string> NASTY = {
    "3*0.5",   "3*",       "1.5-3",   "0.1234-100", "1e400",      "1e-400",     "-0",
    "+0.0",    "-0.0E+05", "T",       "t",          "F",          ".T.",        ".f",
    "true",    "'0.5'",    "\"x\"",   "(1,2)",      "(0.5, 1)",   "(1e2,)",     ",",
    "/",       ")",        " ,",      "\t1.5",      "1.5\t",      "1.5,",       "1.5/",
    "1.5)",    "1.5*2",    "1.5x",    "1.5e",       "1.5e+",      "1.5+",       "--1",
    "+-1",     "1.2.3",    ".",       "+",          "-",          "e5",         "******",
    "*5",      "5-",       "1e5+3",   "1e3.",       "1234567890", "0.00000000", "9999999999",
    "1e22",    "1e23",     "1e-22",   "1e-23",      "12345e-25",  "999e20",     "1d-3",
    "1Q+2",    "1q2",      ".5",      "5.",         "-.5",        "0e999",      "1e999",
    "0.1e-21", "4.9e-24",  "2-22",    "2+22",       "2+23",       "0.1234E-05", "N/A",
    "-",       "1.0E+0.5", "1.0E 05", "1 .5",       "- 1",        "12 34",      "0*0.5",
    "-1*5",    "\x1A",     "1.5\x80",
};

std::string fit(std::string s, int w) {
  if (static_cast<int>(s.size()) > w) s.resize(static_cast<std::size_t>(w));
  return s + std::string(static_cast<std::size_t>(w) - s.size(), ' ');
}

// One field of the row table (an integer or a free-form real), run through
// its quick road with the plan it has learnt so far, against the field's
// full conversion.
template <auto F>
struct Column {
  using Value = typename std::remove_cv_t<decltype(F)>::Value;
  static constexpr bool kReal = std::is_same_v<Value, double>;
  static constexpr int AT = F.first - kRowShapeFirstColumn;
  static constexpr int W = F.width();
  static constexpr Value kUnchanged = kReal ? Value(4242.0) : Value(-777);

  RowLine line;
  LineShape shape = unlearnt_line_shape();
  std::conditional_t<kReal, RealFieldPlan, IntegerFieldPlan> plan;
  long taken = 0, by_plan = 0;

  static std::uint64_t bits_of(Value v) {
    if constexpr (kReal) {
      return bits(v);
    } else {
      return static_cast<std::uint32_t>(v);
    }
  }

  // The field text (W columns) with the given neighbours on both sides (the
  // last real field's right neighbours are the columns past 97, then the
  // end of the line).
  void check(const std::string& text, char before, char after) {
    ASSERT_EQ(text.size(), static_cast<std::size_t>(W));
    char* shaped = line.shaped();
    std::memcpy(shaped + AT, text.data(), W);
    if (AT > 0) shaped[AT - 1] = before;
    if (AT + W < kProfileLineLength - 1) shaped[AT + W] = after;
    std::uint64_t misfits[2], by_byte[2];
    line_shape_misfits(shaped, shape, misfits);
    line_shape_misfits_by_byte(shaped, shape, by_byte);
    ASSERT_EQ(misfits[0], by_byte[0]);
    ASSERT_EQ(misfits[1], by_byte[1]);
    bool fits = ((misfits[0] & field_bits(AT, W, 0)) | (misfits[1] & field_bits(AT, W, 1))) == 0;
    Value quick = kUnchanged, full = kUnchanged;
    bool ok;
    int status;
    if constexpr (kReal) {
      ok = quick_real_column<AT, W>(shaped, misfits, &plan, &shape, &quick);
      status = convert_free_form_full(text.data(), W, &full);
    } else {
      ok = quick_integer_column<AT, W>(shaped, misfits, &plan, &shape, &quick);
      status = convert_integer_field(text.data(), W, W, &full);
    }
    if (ok) {
      ++taken;
      if (fits) ++by_plan;
      ASSERT_EQ(status, 0) << "[" << text << "]";
      ASSERT_EQ(bits_of(quick), bits_of(full)) << "[" << text << "]" << (fits ? " by plan" : "");
    } else {
      ASSERT_EQ(bits_of(quick), bits_of(kUnchanged)) << "[" << text << "]";
    }
  }

  // The first field of a family: a number of random shape or a nasty text
  // of the grammar; blanks then digits, or an odd character before digits.
  static std::string family_base(std::mt19937_64& rng) {
    if constexpr (kReal) {
      return rng() % 6 == 0 ? fit(NASTY[rng() % NASTY.size()], W) : number_shape(rng, W);
    } else {
      static const char* const ODD[] = {"-", "+", ",", ".", "\t", "*", "e", "1 2", "12 "};
      int blanks = static_cast<int>(rng() % (W + 1));
      std::string base =
          std::string(static_cast<std::size_t>(blanks), ' ') + digits(rng, W - blanks);
      if (rng() % 5 == 0) base = fit(std::string(ODD[rng() % 9]) + digits(rng, W), W);
      return base;
    }
  }

  void run(std::uint64_t seed, int families) {
    std::mt19937_64 rng(seed);
    for (int f = 0; f < families; ++f) {
      std::string base = family_base(rng);
      for (int k = 0; k < (kReal ? 12 : 8); ++k) {
        std::string text = same_shape(rng, base);
        if (k % 4 == 3) text[rng() % W] = any_char(rng);  // one character away
        check(text, any_char(rng), any_char(rng));
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
};

// Columns of every real width, and the last one, whose neighbours are the
// columns past 97 and the end of the line.
TEST(FieldQuick, RealColumnsAgreeWithTheGrammar) {
  Column<kRowRealFields[0]> depth;
  depth.run(1, 40000);
  Column<kRowRealFields[1]> grtemp;
  grtemp.run(2, 40000);
  Column<kRowRealFields[2]> water;
  water.run(3, 40000);
  Column<kRowRealFields[5]> vapour;
  vapour.run(4, 40000);
  for (auto* c : {&depth.taken, &grtemp.taken, &water.taken, &vapour.taken}) EXPECT_GT(*c, 150000);
  for (auto* c : {&depth.by_plan, &grtemp.by_plan, &water.by_plan, &vapour.by_plan}) {
    EXPECT_GT(*c, 100000);
  }
}

// A column read again and again with one shape, then a field of that shape
// whose value the plan cannot give in one operation, and one that is cut
// where the digits of the next column go on.
TEST(FieldQuick, RealColumnEdges) {
  Column<kRowRealFields[0]> c;
  const char* const texts[] = {" 0.010", " 0.020", "-0.030", "9.9e22", "9.9e23", "1.2e-9",
                               "1.e-22", "1.e-23", "1e-400", "123456", " 0.040"};
  for (const char* t : texts) c.check(t, ' ', ' ');
  for (const char* t : texts) c.check(t, '9', '7');
  // A sign alone opens an exponent; the token ends at a blank.
  Column<kRowRealFields[2]> e;
  for (const char* t : {"0.1234-100", "0.1234+010", "0.1234-010", "1.5-3 x   ", "1.5+3,2   "}) {
    e.check(t, '-', '5');
  }
  EXPECT_GT(c.by_plan, 0);
}

TEST(FieldQuick, IntegerColumnsAgreeWithTheFieldRules) {
  Column<kRowIntegerFields[0]> year;
  year.run(5, 20000);
  Column<kRowIntegerFields[1]> day;
  day.run(6, 20000);
  Column<kRowIntegerFields[2]> hour;
  hour.run(7, 20000);
  for (auto* c : {&year.by_plan, &day.by_plan, &hour.by_plan}) EXPECT_GT(*c, 50000);
}

// The misfits of a line against a shape, sixteen bytes at a time and byte by
// byte, on shapes of every byte and lines of every byte; and those of the
// blocks from the third on.
TEST(FieldQuick, LineShapeBlocksAgreeWithBytes) {
  std::mt19937_64 rng(8);
  LineShape shape;
  char line[kLineShapeBytes];
  for (int n = 0; n < 20000; ++n) {
    for (int i = 0; i < kLineShapeBytes; ++i) {
      // The ranges the plans use (a digit, a sign, one byte, any byte, none)
      // and any other.
      static const unsigned char RANGES[][2] = {{'0', '9'}, {'+', '-'}, {' ', ' '}, {'.', '.'},
                                                {'E', 'E'}, {0, 0xFF},  {0xFF, 0}};
      int r = static_cast<int>(rng() % 8);
      shape.low[i] = r < 7 ? RANGES[r][0] : static_cast<unsigned char>(rng());
      shape.high[i] = r < 7 ? RANGES[r][1] : static_cast<unsigned char>(rng());
      line[i] = static_cast<char>(rng() % 2 ? "0123456789+,- .E"[rng() % 16] : rng());
    }
    std::uint64_t a[2], b[2];
    line_shape_misfits(line, shape, a);
    line_shape_misfits_by_byte(line, shape, b);
    ASSERT_EQ(a[0], b[0]);
    ASSERT_EQ(a[1], b[1]);
    // From the third block on: the same bits there, none before.
    line_shape_misfits<2>(line, shape, a);
    ASSERT_EQ(a[0], b[0] & ~std::uint64_t{0xFFFFFFFF});
    ASSERT_EQ(a[1], b[1]);
  }
}

// Whole rows: convert_node_row gives every field the value that the field's
// own full conversion gives (convert_row_in_full: the row table's columns).
void expect_same_row(const NodeRow& a, const NodeRow& b, const std::string& line) {
  EXPECT_EQ(a.year, b.year) << line;
  EXPECT_EQ(a.day_of_year, b.day_of_year) << line;
  EXPECT_EQ(a.hour, b.hour) << line;
  EXPECT_EQ(a.minute, b.minute) << line;
  EXPECT_EQ(a.node_no, b.node_no) << line;
  EXPECT_EQ(std::memcmp(a.uscs, b.uscs, 2), 0) << line;
  for (auto m : {&NodeRow::depth, &NodeRow::grtemp, &NodeRow::water, &NodeRow::ice,
                 &NodeRow::water_ice, &NodeRow::vapour}) {
    EXPECT_EQ(bits(a.*m), bits(b.*m)) << line;
  }
  EXPECT_EQ(a.ft_flag, b.ft_flag) << line;
}

TEST(FieldQuick, RowsOfAProfileFileAndTheirSlips) {
  static ProfileModel model;
  model_start(&model, 100, 30.0, 1, "\r\n");
  std::mt19937_64 rng(9);
  char text[512];
  NodeRow previous{};
  RowAccelerator learnt = unlearnt_row_accelerator();
  long rows = 0;
  for (int t = 0; t < 200; ++t) {
    for (int i = 0; i < model.nodes; ++i) {
      model_row(model, i, text, sizeof text);
      char line[kProfileLineLength];
      std::size_t n = std::strcspn(text, "\r\n");
      std::memset(line, ' ', sizeof line);
      std::memcpy(line, text, n < sizeof line ? n : sizeof line);
      if (rng() % 3 == 0) {
        // A field of another shape, or one character changed anywhere.
        if (rng() % 2) {
          const RowField<double>& r = kRowRealFields[rng() % kRowRealColumns];
          int w = r.width();
          std::string s = number_shape(rng, w);
          std::memcpy(line + r.first - 1, s.data(), static_cast<std::size_t>(w));
        } else {
          line[rng() % kProfileLineLength] = any_char(rng);
        }
      }
      NodeRow expected = previous, got = previous;
      if (!convert_row_in_full(line, &expected)) continue;
      convert_node_row(line, &got, &learnt);
      expect_same_row(got, expected, std::string(line, sizeof line));
      if (::testing::Test::HasFailure()) return;
      previous = got;
      ++rows;
    }
    for (int k = 0; k < 37; ++k) model_next_hour(&model);
  }
  EXPECT_GT(rows, 15000);
}

// Rows taken as the reader takes them, some left pending and settled later
// (as the depth search does, at random moments, or when a later row changes
// a plan), give every field the value of its full conversion; a null value
// (a blank real field) keeps the value of the row before in its slot. The
// texts the reader met before (times, node numbers, depths of the block
// before) are met again, and others of the same value or another.
TEST(FieldQuick, PendingRowsSettleToTheFullConversion) {
  static ProfileModel model;
  model_start(&model, 40, 30.0, 1, "\r\n");
  static ProfileBlock block{};
  static NodeRow expected[kProfileBlockRows + 1];
  static ProfileReader reader;
  start_profile_reader(&reader, kProfileUnit, false);
  std::mt19937_64 rng(21);
  char text[512];
  long rows = 0;
  for (int t = 0; t < 300; ++t) {
    for (int i = 1; i <= model.nodes; ++i) {
      model_row(model, i - 1, text, sizeof text);
      char line[kProfileLineLength];
      std::size_t n = std::strcspn(text, "\r\n");
      std::memset(line, ' ', sizeof line);
      std::memcpy(line, text, n < sizeof line ? n : sizeof line);
      switch (rng() % 8) {
        case 0: {  // a real field of another shape
          const RowField<double>& r = kRowRealFields[rng() % kRowRealColumns];
          int w = r.width();
          std::string s = number_shape(rng, w);
          std::memcpy(line + r.first - 1, s.data(), static_cast<std::size_t>(w));
          break;
        }
        case 1: {  // a null value: the slot keeps its value
          const RowField<double>& r = kRowRealFields[kFirstWaitingField + rng() % kWaitingFields];
          std::memset(line + r.first - 1, ' ', static_cast<std::size_t>(r.width()));
          break;
        }
        case 2: {  // an integer of another text: leading zeros for the blanks
          const RowField<std::int32_t>& r = kRowIntegerFields[rng() % kRowIntegerColumns];
          for (int c = r.first - 1; c < r.last && line[c] == ' '; ++c) line[c] = '0';
          break;
        }
        case 3: {  // the node number of another row
          char node[8];
          std::snprintf(node, sizeof node, "%3d", static_cast<int>(1 + rng() % model.nodes));
          const RowField<std::int32_t>& r = kRowIntegerFields[kRowIntegerColumns - 1];
          std::memcpy(line + r.first - 1, node, static_cast<std::size_t>(r.width()));
          break;
        }
        default:
          break;
      }
      NodeRow want = expected[i];
      if (!convert_row_in_full(line, &want)) continue;
      take_profile_row(&reader, line, &block, i);
      expected[i] = want;
      ++rows;
      if (rng() % 16 == 0) settle_profile_row(&block, static_cast<int>(1 + rng() % model.nodes));
    }
    for (int i = 1; i <= model.nodes; ++i) {
      if (rng() % 2) continue;  // some rows stay pending into the next block
      settle_profile_row(&block, i);
      expect_same_row(block.rows[i], expected[i], "row " + std::to_string(i));
    }
    if (::testing::Test::HasFailure()) return;
    for (int k = 0; k < 37; ++k) model_next_hour(&model);
  }
  EXPECT_GT(rows, 8000);
}

// A row whose fields fail: the first in the row's order decides, also when
// every column has a plan from the rows before.
TEST(FieldQuickDeathTest, FirstFailingFieldDecides) {
  static ProfileModel model;
  model_start(&model, 10, 1.0, 1, "\r\n");
  char text[512];
  model_row(model, 3, text, sizeof text);
  std::string good(text, kProfileLineLength);
  auto with = [&](int first, const char* field) {
    std::string s = good;
    s.replace(static_cast<std::size_t>(first - 1), std::strlen(field), field);
    return s;
  };
  struct Case {
    std::string line;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {with(2, "20x8"), 64, "Internal Formatted Read"},
      {with(35, " N/A  ").replace(0, 5, " 20.8"), 64, "Internal Formatted Read"},
      {with(35, " N/A  "), 59, "Internal List-Directed Read"},
      {with(43, "1e400  "), 64, "Internal List-Directed Read"},
      {with(88, "          "), 24, "Internal List-Directed Read"},
      {with(52, "  ,       ").replace(63, 10, "'0.5'     "), 64, "Internal List-Directed Read"},
  };
  for (const Case& c : cases) {
    NodeRow row{};
    RowAccelerator learnt = unlearnt_row_accelerator();
    convert_node_row(good.data(), &row, &learnt);  // every column planned
    convert_node_row(good.data(), &row, &learnt);
    EXPECT_EXIT(convert_node_row(c.line.data(), &row, &learnt),
                ::testing::ExitedWithCode(severe_exit_status(c.code)), c.message)
        << c.line;
  }
}

}  // namespace
