/*
 * Tests how fixed-width integer and text fields are read in three ways. The first calls
 * convert_integer_field directly and checks the status and value. The second reads internal
 * records through compile-time record layouts, as a reader of rows does. The third runs a child
 * driver that reads console lines or a file. On an internal record, a bad field ends the process
 * with code 64 and a severe diagnostic. On the console, end of file gives 24 and a conversion
 * error gives 64, and output written before the failure is kept.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "recordio/common/conditions.h"
#include "recordio/common/layout.h"
#include "recordio/input/input.h"
#include "tests/support/test_support.h"

using namespace depthseries;

namespace {

// Layouts are built at compile time from format texts; "(2X,I2)" skips two columns and then reads
// a two-column integer, so "xx12" gives 12.
constexpr RecordLayout A = make_layout("(A)");
constexpr RecordLayout A2 = make_layout("(A2)");
constexpr RecordLayout A5 = make_layout("(A5)");
constexpr RecordLayout I2 = make_layout("(I2)");
constexpr RecordLayout I3 = make_layout("(I3)");
constexpr RecordLayout I4 = make_layout("(I4)");
constexpr RecordLayout I10 = make_layout("(I10)");
constexpr RecordLayout SKIP_I2 = make_layout("(2X,I2)");

struct IntegerCase {
  const char* text;
  int w;
  int status;
  std::int32_t value;
};

TEST(FieldInput, IntegerColumns) {
  const IntegerCase cases[] = {
      {"1998", 4, 0, 1998},
      {"  12", 4, 0, 12},
      {"12  ", 4, 0, 12},
      {" 1 2", 4, 0, 12},
      {"0012", 4, 0, 12},
      {"    ", 4, 0, 0},
      {"  ", 2, 0, 0},
      {"", 4, 0, 0},
      {"-  12", 5, 0, -12},
      {"- 12", 4, 0, -12},
      {"+   ", 4, 0, 0},
      {"-   ", 4, 0, 0},
      {"1,23", 4, 0, 1},
      {",123", 4, 0, 0},
      {"-,12", 4, 0, 0},
      {"12345", 4, 0, 1234},  // the field is 4 columns; the rest is not read
      {"7", 4, 0, 7},         // a short record goes on with blanks
      {"2147483647", 10, 0, 2147483647},
      {"-214748364", 10, 0, -214748364},
      {"-2147483648", 11, 0, INT32_MIN},
      {"00000000000000000042", 20, 0, 42},
      {"12.5", 4, kCondInputConversion, 0},
      {"****", 4, kCondInputConversion, 0},
      {"1e3 ", 4, kCondInputConversion, 0},
      {"\t12 ", 4, kCondInputConversion, 0},
      {"--12", 4, kCondInputConversion, 0},
      {"1-2 ", 4, kCondInputConversion, 0},
      {"12a,", 4, kCondInputConversion, 0},
      {"2147483648", 10, kCondInputConversion, 0},
      {"9999999999", 10, kCondInputConversion, 0},
      {"-2147483649", 11, kCondInputConversion, 0},
      {"99999999999999999999", 20, kCondInputConversion, 0},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(std::string("[") + c.text + "] I" + std::to_string(c.w));
    // Preset to -7 so that a failing conversion shows it left the target alone; with status 0 the
    // value must be the expected one.
    std::int32_t v = -7;
    EXPECT_EQ(convert_integer_field(c.text, std::strlen(c.text), c.w, &v), c.status);
    EXPECT_EQ(v, c.status == 0 ? c.value : -7);
  }
}

// The same columns through the layouts, as the profile reader uses them.
TEST(FieldInput, IntegerLayoutsOnInternalRecords) {
  // Only the field width is read: "  59" under I3 takes "  5" and gives 5, and "12345" under I2
  // gives 12.
  struct {
    const char* text;
    const RecordLayout* layout;
    std::int32_t value;
  } cases[] = {
      {"1998", &I4, 1998},
      {"365", &I3, 365},
      {"23", &I2, 23},
      {" 7", &I2, 7},
      {"2147483647", &I10, 2147483647},
      {"  59", &I3, 5},
      {"xx12", &SKIP_I2, 12},
      {"12345", &I2, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t v = -1;
    read_with_layout_internal(c.text, std::strlen(c.text), *c.layout, in_integer(&v));
    EXPECT_EQ(v, c.value);
  }
}

struct TextCase {
  const char* record;
  const RecordLayout* layout;
  int n;
  const char* stored;
};

TEST(FieldInput, TextFields) {
  const TextCase cases[] = {
      {" S", &A2, 2, " S"},    {"CL", &A2, 2, "CL"},
      {"C", &A2, 2, "C "},     {"", &A2, 2, "  "},
      {" ", &A, 1, " "},       {"", &A, 1, " "},
      {"yes", &A, 1, "y"},     {"a\tb\x01", &A, 6, "a\tb\x01  "},
      {"abcde", &A5, 2, "de"},  // a wider field keeps its rightmost characters
      {"abc", &A5, 2, " "},     // ... of the blank-filled field
      {"ab", &A2, 5, "ab   "},  // a narrower one is blank-filled after
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.record);
    // Filled with '#' so any character the read does not store shows up; the expected text is
    // blank-padded to n to match.
    std::string out(static_cast<std::size_t>(c.n), '#');
    read_with_layout_internal(c.record, std::strlen(c.record), *c.layout, in_text(out.data(), c.n));
    std::string expected = c.stored;
    expected.resize(static_cast<std::size_t>(c.n), ' ');
    EXPECT_EQ(out, expected);
  }
}

// Three kinds of bad field in an internal record each end the process with 64: letters, a value
// past INT32_MAX, and a tab. The unit is -5 and the file name is "Internal Formatted Read".
TEST(FieldInputDeathTest, InternalRecordDiagnostics) {
  std::int32_t v = 0;
  const char* diagnostic =
      "severe \\(64\\): input conversion error, unit -5, file Internal Formatted Read";
  EXPECT_EXIT(read_with_layout_internal("ab12", 4, I4, in_integer(&v)),
              ::testing::ExitedWithCode(64), diagnostic);
  EXPECT_EXIT(read_with_layout_internal("2147483648", 10, I10, in_integer(&v)),
              ::testing::ExitedWithCode(64), diagnostic);
  EXPECT_EXIT(read_with_layout_internal("\t12", 3, I4, in_integer(&v)),
              ::testing::ExitedWithCode(64), diagnostic);
}

// Console reads through a child whose standard input is a pipe.
std::string run(const std::string& ops, const std::string& input, int* status,
                std::string* err = nullptr) {
  // The driver gets the operation letters as its argument and the input bytes on a pipe. The
  // child's exit status, standard output and, if asked for, standard error come back.
  ChildResult r = run_child({INPUT_DRIVER_PATH, ops}, StdinSource::bytes(input));
  *status = r.status;
  if (err) *err = r.err;
  return r.out;
}

TEST(FieldInputChannel, ConsoleTextAndIntegerLines) {
  int status;
  std::string line150(150, 'x');
  line150[119] = 'L';
  // The expected output shows what each step does. "abc\r\n" loses its CR and is blank-filled to
  // 120 columns. The 150-character line is cut at 120, so the 'L' at index 119 is its last kept
  // character. The empty line gives a blank, "Yes" gives Y, and " 1,5" gives 1 because the comma
  // ends the field.
  std::string out = run("aacci", "abc\r\n" + line150 + "\n\nYes\n 1,5\n", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "a [abc" + std::string(117, ' ') + "]\n" + "a [" + line150.substr(0, 120) + "]\n" +
                     "c [ ]\n" + "c [Y]\n" + "i 1\n");
}

TEST(FieldInputChannel, ConsoleConditions) {
  int status;
  std::string err;
  // With empty input the first read hits end of file. The child exits with 24 and reports unit -4
  // and file CONIN$.
  std::string out = run("a", "", &status, &err);
  EXPECT_EQ(status, 24);
  EXPECT_NE(err.find("severe (24): end-of-file during read, unit -4, file CONIN$"),
            std::string::npos)
      << err;
  // The character read succeeds and its line is printed before "12.5" fails the integer read with
  // status 64.
  out = run("ci", "y\n12.5\n", &status, &err);
  EXPECT_EQ(status, 64);
  EXPECT_EQ(out, "c [y]\n");
  EXPECT_NE(err.find("severe (64): input conversion error, unit -4, file CONIN$"),
            std::string::npos)
      << err;
}

// The captured row read: -1 at the end, again and again, the line untouched.
TEST(FieldInputChannel, CapturedEndOfFileLeavesTheLine) {
  TempDir dir;
  std::string path = dir.file("rows.txt");
  // The last row has no line end, yet it reads with status 0. The two reads after it give -1, and
  // the field still holds "last", blank-filled to 101 columns like "first".
  write_file(path, "first\r\nlast");
  ChildResult r = run_child({INPUT_DRIVER_PATH, "AAAA", path}, StdinSource::null());
  EXPECT_EQ(r.status, 0) << r.err;
  std::string last = "A 0 [last" + std::string(97, ' ') + "]\n";
  EXPECT_EQ(r.out, "A 0 [first" + std::string(96, ' ') + "]\n" + last + "A -1 [last" +
                       std::string(97, ' ') + "]\n" + "A -1 [last" + std::string(97, ' ') + "]\n");
  EXPECT_EQ(r.err, "");
}

}  // namespace
