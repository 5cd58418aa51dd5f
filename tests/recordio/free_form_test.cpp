/*
 * Tests the list-directed reading of one real value in several ways. convert_free_form converts a
 * single record of given length. scan_free_form pulls records from a RecordSource callback until
 * one holds a value. read_free_form_internal ends the process with a severe diagnostic. A driver
 * child reads from its console and from unit 5. On a null value, and on any nonzero status, the
 * item must keep its previous contents.
 */
#include "recordio/input/free_form.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "recordio/input/input.h"
#include "tests/support/test_support.h"

using namespace depthseries;

namespace {

// No case produces this value, so a read that leaves the item alone can be told apart from one
// that stores something.
constexpr double UNCHANGED = 4242.0;  // the item's value before the read

// Comparing bit patterns makes -0.0 differ from 0.0, so each case pins down the exact double and
// not just an equal one.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

struct Case {
  const char* text;
  int status;
  double value;  // UNCHANGED: the item is left alone
};

// Failure cases put 0 in value because on a nonzero status the expectation switches to UNCHANGED.
void check(const Case& c) {
  SCOPED_TRACE(std::string("[") + c.text + "]");
  double item = UNCHANGED;
  int status = convert_free_form(c.text, std::strlen(c.text), &item);
  EXPECT_EQ(status, c.status);
  double expected = c.status == 0 ? c.value : UNCHANGED;
  EXPECT_EQ(bits(item), bits(expected)) << item;
}

// The typed target depth, as one record: values, and what is left alone.
TEST(FreeForm, TypedDepthLines) {
  // The exponent may start with e, E, d or Q, or with a sign alone, so "1.5-3" is 0.0015; "1e" has
  // no exponent digits and reads as 1. A word starting with t or f gives -1 or 0, and "r*c" gives
  // c. A pair in parentheses gives its first part. Text after a blank, comma, slash or parenthesis
  // is ignored. A comma, slash or "3*" before any value is a null value.
  const Case cases[] = {
      {"0.15", 0, 0.15},      {" .5", 0, 0.5},
      {"1", 0, 1.0},          {"2.5e-1", 0, 0.25},
      {"2.5E-1", 0, 0.25},    {"2.5d-1", 0, 0.25},
      {"2.5Q-1", 0, 0.25},    {"-0.3", 0, -0.3},
      {"+0.3", 0, 0.3},       {"1.5-3", 0, 0.0015},
      {"1e", 0, 1.0},         {"0.3 0.4", 0, 0.3},
      {"0.3,", 0, 0.3},       {"0,3", 0, 0.0},
      {"0.3 m", 0, 0.3},      {"0.3/", 0, 0.3},
      {"0.3)", 0, 0.3},       {"\t 0.3\t", 0, 0.3},
      {"1e-400", 0, 0.0},     {"-1e-400", 0, -0.0},
      {"-0", 0, -0.0},        {"t", 0, -1.0},
      {"true", 0, -1.0},      {".T.", 0, -1.0},
      {"ten", 0, -1.0},       {"f", 0, 0.0},
      {"false", 0, 0.0},      {"five", 0, 0.0},
      {".f", 0, 0.0},         {" ,", 0, UNCHANGED},
      {",5", 0, UNCHANGED},   {"/", 0, UNCHANGED},
      {"3*0.5", 0, 0.5},      {"+3*0.5", 0, 0.5},
      {"3*", 0, UNCHANGED},   {"3* 7", 0, UNCHANGED},
      {"3*,7", 0, UNCHANGED}, {"3*/", 0, UNCHANGED},
      {"2*T", 0, -1.0},       {"2*(1.5, 2)", 0, 1.5},
      {"(0.5, 1)", 0, 0.5},   {"( -0.5 , +1.5E-3 ) x", 0, -0.5},
      {"(2,3.)", 0, 2.0},     {"(1.5-3,7d2)", 0, 0.0015},
  };
  for (const Case& c : cases) check(c);
}

TEST(FreeForm, TypedDepthFailures) {
  // A letter glued to the number ("0.3m") is a syntax error, while "0.3 m" above reads fine.
  // Overflow, quoted strings and a bad repeat count are conversion errors. An empty or all-blank
  // record is end of file.
  const Case cases[] = {
      {"0.3m", kCondListSyntax, 0},
      {"abc", kCondListSyntax, 0},
      {"- 0.3", kCondListSyntax, 0},
      {"--1", kCondListSyntax, 0},
      {"1.2.3", kCondListSyntax, 0},
      {".", kCondListSyntax, 0},
      {"+", kCondListSyntax, 0},
      {"5-", kCondListSyntax, 0},
      {"1e+", kCondListSyntax, 0},
      {"e5", kCondListSyntax, 0},
      {"-e5", kCondListSyntax, 0},
      {"1e5e", kCondListSyntax, 0},
      {"******", kCondListSyntax, 0},
      {"*5", kCondListSyntax, 0},
      {")", kCondListSyntax, 0},
      {"3*)", kCondListSyntax, 0},
      {"3*x", kCondListSyntax, 0},
      {"2*3*4", kCondListSyntax, 0},
      {"0*5", kCondListSyntax, 0},
      {"-1*5", kCondListSyntax, 0},
      {"(0.5 1)", kCondListSyntax, 0},
      {"(0.5,)", kCondListSyntax, 0},
      {"(0.5,1", kCondListSyntax, 0},
      {"(0.5,.5)", kCondListSyntax, 0},
      {"(0.5,1e)", kCondListSyntax, 0},
      {"(x,1)", kCondListSyntax, 0},
      {"(,1)", kCondListSyntax, 0},
      {"'0.5", kCondListSyntax, 0},  // an internal record ends inside it
      {"1e5+3", kCondInputConversion, 0},
      {"1e3.", kCondInputConversion, 0},
      {"1e400", kCondInputConversion, 0},
      {"-1e400", kCondInputConversion, 0},
      {"(1e400,1)", kCondInputConversion, 0},
      {"'0.5'", kCondInputConversion, 0},
      {"\"0.5\" ", kCondInputConversion, 0},
      {"'a\"b'", kCondInputConversion, 0},
      {"1.5*2", kCondInputConversion, 0},
      {"99999999999*2", kCondInputConversion, 0},
      {"2*'x'", kCondInputConversion, 0},
      {"", kCondEndOfFile, 0},
      {" \t ", kCondEndOfFile, 0},
  };
  for (const Case& c : cases) check(c);
}

// Column ranges of a profile row.
TEST(FreeForm, ProfileColumns) {
  // Fixed-width column slices, right-aligned with leading blanks; "0.1234-100" takes the sign-only
  // exponent form.
  const Case cases[] = {
      {"  0.15", 0, 0.15},
      {"   .15", 0, 0.15},
      {"273.150", 0, 273.15},
      {"0.1234E+00", 0, 0.1234},
      {"0.1234-100", 0, 1.234E-101},
      {"    -0.050", 0, -0.05},
      {"0.1  x", 0, 0.1},
      {"      ", kCondEndOfFile, 0},
      {"  ,   ", 0, UNCHANGED},
      {"******", kCondListSyntax, 0},
      {" N/A  ", kCondListSyntax, 0},
      {" -    ", kCondListSyntax, 0},
      {"  T   ", 0, -1.0},
  };
  for (const Case& c : cases) check(c);
  // A row that ends before the range gives an empty internal record.
  double item = UNCHANGED;
  // A length of zero behaves like an all-blank record.
  EXPECT_EQ(convert_free_form("", 0, &item), kCondEndOfFile);
}

// The number token is only the text up to its end; bytes past the given
// length are never looked at.
TEST(FreeForm, RecordLengthIsTheEnd) {
  const char row[] = "  12.5e1xyz";
  double item = 0;
  // With length 8 the token is "12.5e1", giving 125, and "xyz" is never seen.
  ASSERT_EQ(convert_free_form(row, 8, &item), 0);
  EXPECT_EQ(item, 125.0);
  ASSERT_EQ(convert_free_form(row, 7, &item), 0);
  EXPECT_EQ(item, 12.5);  // "12.5e" with an exponent of no digits
}

// A source of several records, without any channel.
struct Lines {
  // next indexes the line to hand out next. end_status is returned once the lines run out, so a
  // read error can be staged instead of end of file.
  std::vector<std::string> lines;
  std::size_t next = 0;
  int end_status = kStatusEof;
};
// Reader callback for RecordSource. The text pointer aims into the stored string, which lives as
// long as the Lines object. After the last line, next stays put and end_status is returned.
int lines_next(void* context, const char** text, std::size_t* length) {
  Lines* l = static_cast<Lines*>(context);
  if (l->next >= l->lines.size()) return l->end_status;
  const std::string& s = l->lines[l->next++];
  *text = s.data();
  *length = s.size();
  return kStatusOk;
}

struct SourceCase {
  std::vector<std::string> lines;
  int status;
  double value;
  // How many records the scan pulled, read back from Lines::next.
  std::size_t records_taken;
};

TEST(FreeForm, AcrossRecords) {
  // Blank records are skipped, and the scan stops at the record holding the value, so the "9" of
  // the second case is never read (4 taken). A quoted string may span records: closing it is a
  // conversion error, and running out inside it hands back the source's end status. "3*" is a null
  // value that ends the scan on its own line. A pair cannot continue on the next line.
  const SourceCase cases[] = {
      {{"", "0.2"}, 0, 0.2, 2},
      {{"", "   ", "\t", " 0.7 rest", "9"}, 0, 0.7, 4},
      {{"'0.5", "still text", "end' 1"}, kCondInputConversion, 0, 3},
      {{"'0.5", ""}, kStatusEof, 0, 2},
      {{"", "  "}, kStatusEof, 0, 2},
      {{}, kStatusEof, 0, 0},
      {{"3*", "0.5"}, 0, UNCHANGED, 1},
      {{"(0.5,", "1)"}, kCondListSyntax, 0, 1},  // a pair stays on its line
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.lines));
    Lines l{c.lines};
    RecordSource source{lines_next, &l, false};
    double item = UNCHANGED;
    EXPECT_EQ(scan_free_form(&source, &item), c.status);
    EXPECT_EQ(bits(item), bits(c.status == 0 ? c.value : UNCHANGED));
    EXPECT_EQ(l.next, c.records_taken);
  }
  // A failing read of the source is handed on as it is.
  Lines l{{"", "  "}, 0, kCondReadError};
  RecordSource source{lines_next, &l, false};
  double item = 0;
  // After two blank records the source reports kCondReadError instead of end of file, and
  // scan_free_form returns it unchanged.
  EXPECT_EQ(scan_free_form(&source, &item), kCondReadError);
}

// Severe conditions of an internal record end the run with unit -5.
TEST(FreeFormDeathTest, InternalRecordDiagnostics) {
  // Each severe condition exits with its number as the exit code. A good read returns and sets the
  // item.
  double item = 0;
  EXPECT_EXIT(read_free_form_internal("      ", 6, &item), ::testing::ExitedWithCode(24),
              "severe \\(24\\): end-of-file during read, unit -5, file Internal "
              "List-Directed Read");
  EXPECT_EXIT(read_free_form_internal(" N/A  ", 6, &item), ::testing::ExitedWithCode(59),
              "severe \\(59\\): list-directed I/O syntax error, unit -5, file Internal "
              "List-Directed Read");
  EXPECT_EXIT(read_free_form_internal("1e400", 5, &item), ::testing::ExitedWithCode(64),
              "severe \\(64\\): input conversion error, unit -5, file Internal "
              "List-Directed Read");
  read_free_form_internal("273.150", 7, &item);
  EXPECT_EQ(item, 273.15);
}

// Field texts in the shapes of profile columns and of typing slips: the
// quick road and the grammar must give the same status and the same bits.
std::string random_field(std::mt19937_64& rng) {
  // Digits and points repeat so random junk still leans toward number characters. sizeof minus 1
  // leaves out the terminating NUL.
  static const char ALPHABET[] =
      "0123456789012345678901234567890123456789"
      "..........eEdDqQ++--  ,,/*()'\"Tf\tx";
  std::string s;
  // Kind 0 is up to 11 random characters; kinds 1 to 3 format a number in fixed, E or %g shape.
  int kind = static_cast<int>(rng() % 4);
  if (kind == 0) {
    int n = static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) s += ALPHABET[rng() % (sizeof ALPHABET - 1)];
    return s;
  }
  // A number: sign, digits, point, digits, exponent in one of its forms.
  char buf[96];
  // An integer below 1e8 is scaled by 2 to the power -k, with k from 0 to 59, so v is an exact
  // binary fraction; for example, 3 with k = 2 gives 0.75.
  double v = std::ldexp(static_cast<double>(rng() % 100000000), -static_cast<int>(rng() % 60));
  int digits = static_cast<int>(rng() % 22);
  if (kind == 1) {
    std::snprintf(buf, sizeof buf, "%.*f", digits % 12, v);
  } else if (kind == 2) {
    std::snprintf(buf, sizeof buf, "%.*E", digits, v);
    // Erasing 'E' turns "1.5E-03" into "1.5-03", the exponent form opened by a sign alone.
    if (rng() % 3 == 0) {  // the letter dropped: a sign alone opens the exponent
      std::string t = buf;
      std::size_t e = t.find('E');
      t.erase(e, 1);
      std::snprintf(buf, sizeof buf, "%s", t.c_str());
    }
  } else {
    // A power of ten from 1e-40 to 1e39 spreads magnitudes, so %g yields both plain and exponent
    // shapes.
    std::snprintf(buf, sizeof buf, "%.*g", 1 + digits,
                  v * std::pow(10.0, static_cast<int>(rng() % 80) - 40));
  }
  s = buf;
  if (rng() % 4 == 0) s = "-" + s;
  // One stray character at a random position imitates a typing slip.
  if (rng() % 8 == 0)
    s.insert(s.begin() + static_cast<long>(rng() % (s.size() + 1)),
             ALPHABET[rng() % (sizeof ALPHABET - 1)]);
  // Left-pads with 0 to 3 blanks, like a right-aligned column.
  int width = static_cast<int>(s.size() + rng() % 4);
  while (static_cast<int>(s.size()) < width) s = " " + s;
  if (rng() % 6 == 0) s += " x";
  return s;
}

TEST(FreeForm, QuickRoadAgreesWithGrammar) {
  // The fixed seed makes any disagreement reproducible.
  std::mt19937_64 rng(42);
  int quick_values = 0;
  for (int n = 0; n < 300000; ++n) {
    std::string s = random_field(rng);
    double a = UNCHANGED, b = UNCHANGED;
    int sa = convert_free_form(s.data(), s.size(), &a);
    // convert_free_form_full parses by the full grammar. Both roads must match in status and bits
    // on every field.
    int sb = convert_free_form_full(s.data(), s.size(), &b);
    ASSERT_EQ(sa, sb) << "[" << s << "]";
    ASSERT_EQ(bits(a), bits(b)) << "[" << s << "]";
    if (sa == 0 && a != UNCHANGED) ++quick_values;
  }
  // Counts only reads that stored a new value, so the comparison cannot pass mostly on failures
  // and nulls.
  EXPECT_GT(quick_values, 100000);  // the corpus is mostly numbers
}

// Reading from real channels: console input of a child, unit 5 a real file.
struct DriverRun {
  int status;
  std::string out, err;
};
// The child is INPUT_DRIVER_PATH, with ops as its first argument and the unit 5 file as an
// optional second. Its stdin comes from in.
DriverRun run_driver(const std::string& ops, const StdinSource& in, const std::string& unit5 = "") {
  std::vector<std::string> argv{INPUT_DRIVER_PATH, ops};
  if (!unit5.empty()) argv.push_back(unit5);
  ChildResult r = run_child(argv, in);
  return {r.status, r.out, r.err};
}

TEST(FreeFormChannel, DepthThenNameFromTheNextLine) {
  // Whatever else stands on the depth line, the name comes from the next one.
  for (const char* depth_line : {"0.5 0.6 junk", "0.5,", "0.5/", "3*0.5 x", "(0.5, 1) z"}) {
    SCOPED_TRACE(depth_line);
    // The leading empty and blank lines are skipped before the depth is found.
    std::string input = std::string("\n  \n") + depth_line + "\nname.txt\n";
    // Through a pipe, and redirected from a disk file.
    for (bool from_file : {false, true}) {
      TempDir dir;
      std::string path = dir.file("in.txt");
      write_file(path, input);
      DriverRun r =
          run_driver("ra", from_file ? StdinSource::file(path) : StdinSource::bytes(input));
      EXPECT_EQ(r.status, 0) << r.err;
      // The name is shown in brackets padded with blanks: 8 characters plus 112 make 120.
      EXPECT_EQ(r.out, "r 0.5\na [name.txt" + std::string(112, ' ') + "]\n");
    }
  }
}

TEST(FreeFormChannel, NullValueLeavesTheDepthAlone) {
  // Each r reads a depth and prints it. The null lines ",", "/" and "3*" leave the 0.25 from the
  // first read in place.
  DriverRun r = run_driver("rrrr", StdinSource::bytes("0.25\n ,\n/\n3*\n"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "r 0.25\nr 0.25\nr 0.25\nr 0.25\n");
}

TEST(FreeFormChannel, ConsoleConditions) {
  struct {
    const char* input;
    int status;
    const char* diagnostic;
  } cases[] = {
      {"", 24, "severe (24): end-of-file during read, unit -4, file CONIN$"},
      {"\n \n", 24, "severe (24): end-of-file during read, unit -4, file CONIN$"},
      {"\x1a\n0.5\n", 24, "severe (24): end-of-file during read, unit -4, file CONIN$"},
      {"'0.5\nmore\n", 24, "severe (24): end-of-file during read, unit -4, file CONIN$"},
      {"abc\n", 59, "severe (59): list-directed I/O syntax error, unit -4, file CONIN$"},
      {"- 0.3\n", 59, "severe (59): list-directed I/O syntax error, unit -4, file CONIN$"},
      {"1e400\n", 64, "severe (64): input conversion error, unit -4, file CONIN$"},
      {"'0.5\n0.7'\n", 64, "severe (64): input conversion error, unit -4, file CONIN$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    DriverRun r = run_driver("r", StdinSource::bytes(c.input));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.diagnostic), std::string::npos) << r.err;
  }
}

TEST(FreeFormChannel, ProfileUnitReadsOnFromTheNextRecord) {
  TempDir dir;
  std::string path = dir.file("profile.txt");
  // Records end in CR LF, and the first two are blank. The first R takes 1.5, and the following
  // read starts at the next record, so "2.5" is dropped.
  write_file(path, "\r\n \t \r\n1.5 2.5\r\n'text\r\nmore' 9\r\n7\r\n");
  DriverRun r = run_driver("RA", StdinSource::null(), path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "R 1.5\nA 0 ['text" + std::string(96, ' ') + "]\n");
  // The second R starts at "'text", whose quoted string closes in the next record; the conversion
  // error names unit 5 and the file path. The first R's output is already written.
  r = run_driver("RRR", StdinSource::null(), path);
  EXPECT_EQ(r.status, 64);
  EXPECT_NE(r.err.find("severe (64): input conversion error, unit 5, file " + path),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "R 1.5\n");
}

}  // namespace
