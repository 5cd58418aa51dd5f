// Profile files of every shape through the real program: where a pass ends,
// which rows it takes, and how a bad row ends the run.
#include <gtest/gtest.h>

#include "tests/support/e2e_support.h"

namespace {

// One record the three example rows give at depth 0.5 m, as the series file holds it, with its CR
// LF end; every complete block of those rows adds one copy, so two blocks expect it twice.
const std::string RECORD_05 =
    " 2008   45    6   30   SM     0.500  284.000  0.4000E+00  0.5000E-01  0.4500E+00  0.3000E-04  "
    " B\r\n";

// Each test writes p.txt into a fresh folder and answers the dialogue on standard input with the
// file name, one depth, the series name d.txt and n.
class Profile : public ::testing::Test {
 protected:
  TempDir dir;
  // One depth into d.txt; the answer n ends the run.
  ChildResult pass(const std::string& profile, const std::string& depth = "0.5") {
    // The same p.txt is written over on every call, and d.txt is never removed here: a run that
    // writes no series leaves whatever was there, which the tests that keep a former file rely on.
    write_file(dir.file("p.txt"), profile);
    return run_child(program_argv(), StdinSource::bytes("p.txt\n" + depth + "\nd.txt\nn\n"),
                     dir.path());
  }
  std::string series() { return read_file(dir.file("d.txt")); }
  // Takes the text up to the first newline, or all of it when there is none.
  static std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }
};

// Header and two more lines but no rows: status 0, and the series file holds only its header.
TEST_F(Profile, ExactlyThreeLines) {
  ChildResult r = pass(profile_text(3, 15, {}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(series(), series_header("        15"));
  EXPECT_EQ(r.out, screen_start() + screen_depth());
}

TEST_F(Profile, FewerThanThreeLinesKeepsAnExistingFile) {
  write_file(dir.file("d.txt"), "former content\n");
  ChildResult r = pass(header_line(3, 15) + "\r\nonly two lines\r\n");
  EXPECT_EQ(low_byte(r.status), 24);
  EXPECT_EQ(first_line(r.err), "depthseries: severe (24): end-of-file during read, unit 5, file " +
                                   shown_path(dir.file("p.txt")));
  EXPECT_EQ(series(), "former content\n");
}

// The block's three rows end in LF, CR LF and nothing. A second block cut short adds no record. A
// 0x1A line after the first block ends the file, so the block after it is never read. A 0x1A line
// inside the first block leaves no record at all.
TEST_F(Profile, BlockEndsAndLineEnds) {
  std::vector<RowText> rows = example_rows();
  std::string block = row_line(rows[0]) + "\n" + row_line(rows[1]) + "\r\n" + row_line(rows[2]);
  struct Case {
    const char* what;
    std::string body;
    std::string records;
  } cases[] = {
      {"last line without a line end", block, RECORD_05},
      {"mixed LF and CR LF", block + "\n", RECORD_05},
      {"ends inside the second block", block + "\r\n" + row_line(rows[0]) + "\r\n", RECORD_05},
      {"a 0x1A line ends the file", block + "\r\n\x1A\r\n" + block + "\r\n", RECORD_05},
      {"a 0x1A line inside a block", row_line(rows[0]) + "\r\n\x1A\r\n" + block, ""},
      {"two blocks", block + "\r\n" + block + "\r\n", RECORD_05 + RECORD_05},
  };
  std::string head = header_line(3, 15) + "\r\nx\r\ny\r\n";
  for (const Case& c : cases) {
    ChildResult r = pass(head + c.body);
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_EQ(series(), series_header("        15") + c.records) << c.what;
  }
}

// The first row runs 500 bytes past column 101 and the second is cut to 97 bytes; depth 0.4 falls
// between rows, and the record checks the interpolated temperature and a blank flag.
TEST_F(Profile, LongLinesAndShortRows) {
  std::vector<RowText> rows = example_rows();
  // Text past column 101 is ignored; a row ending before column 101 has a
  // blank flag.
  std::string top = row_line(rows[0]) + std::string(500, '9');
  std::string mid = row_line(rows[1]).substr(0, 97);
  std::string body = header_line(3, 15) + "\r\nx\r\ny\r\n" + top + "\r\n" + mid + "\r\n" +
                     row_line(rows[2]) + "\r\n";
  ChildResult r = pass(body, "0.4");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string s = series();
  // Exactly one 98-byte record after the header.
  ASSERT_EQ(s.size(), series_header("        15").size() + 98);
  std::string record = s.substr(s.size() - 98);
  EXPECT_EQ(record.substr(0, 44), " 2008   45    6   30   SM     0.400  283.200");
  EXPECT_EQ(record.substr(92), "    \r\n");
}

TEST_F(Profile, BadYearKeepsTheRecordsBefore) {
  std::vector<RowText> rows = example_rows();
  std::vector<RowText> bad = rows;
  bad[1].year = "20x8";
  std::string body = profile_text(3, 15, rows);
  for (const RowText& row : bad) body += row_line(row) + "\r\n";
  ChildResult r = pass(body);
  EXPECT_EQ(low_byte(r.status), 64);
  // The line before the diagnostic says where the field is.
  EXPECT_EQ(first_line(r.err), "depthseries: " + shown_path(dir.file("p.txt")) +
                                   ", line 8, columns 2-5 (\"20x8\"): not an integer");
  EXPECT_EQ(
      first_line(r.err.substr(r.err.find('\n') + 1)),
      "depthseries: severe (64): input conversion error, unit -5, file Internal Formatted Read");
  EXPECT_EQ(series(), series_header("        15") + RECORD_05);
}

TEST_F(Profile, BlankRealColumnIsEndOfFileOfItsField) {
  std::vector<RowText> rows = example_rows();
  rows[2].vapour = "";
  ChildResult r = pass(profile_text(3, 15, rows));
  EXPECT_EQ(low_byte(r.status), 24);
  EXPECT_EQ(first_line(r.err), "depthseries: " + shown_path(dir.file("p.txt")) +
                                   ", line 6, columns 88-97 (\"          \"): no value");
  EXPECT_EQ(first_line(r.err.substr(r.err.find('\n') + 1)),
            "depthseries: severe (24): end-of-file during read, unit -5, file Internal "
            "List-Directed Read");
  EXPECT_EQ(series(), series_header("        15"));
}

// A null grtemp in the second block keeps the value read for that row in the first block, so both
// records are equal.
TEST_F(Profile, NullRealColumnKeepsTheValueOfTheBlockBefore) {
  std::vector<RowText> rows = example_rows();
  std::vector<RowText> second = rows;
  second[1].grtemp = ",";
  std::string body = profile_text(3, 15, rows);
  for (const RowText& row : second) body += row_line(row) + "\r\n";
  ChildResult r = pass(body);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(series(), series_header("        15") + RECORD_05 + RECORD_05);
}

// 1001, 0 and -5 are all refused with status 64 before d.txt is touched; with one node per block
// depth 0.25 gets only the header.
TEST_F(Profile, NodeCounts) {
  std::vector<RowText> rows = example_rows();
  // A count the block cannot hold, or no rows per block: refused before the
  // depth series file is written.
  for (int count : {1001, 0, -5}) {
    write_file(dir.file("d.txt"), "former\n");
    ChildResult r = pass(profile_text(count, 15, rows));
    EXPECT_EQ(low_byte(r.status), 64) << count;
    EXPECT_NE(r.err.find("node count"), std::string::npos) << count << r.err;
    EXPECT_NE(r.err.find("depthseries: severe (64): input conversion error, unit 5, file " +
                         shown_path(dir.file("p.txt"))),
              std::string::npos)
        << count;
    EXPECT_EQ(series(), "former\n") << count;
  }
  // One node per block: every row is read, no pair brackets anything.
  ChildResult r = pass(profile_text(1, 15, rows), "0.25");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(series(), series_header("        15"));
}

// Row i has depth i·0.01 cut to six characters, so 9.985 falls between 9.98 and 9.99, both at
// 280.0, giving 280.000; the header carries the largest 32-bit int.
TEST_F(Profile, ThousandNodes) {
  std::vector<RowText> rows;
  for (int i = 0; i < 1000; ++i) {
    RowText t = example_rows()[0];
    t.node = std::to_string(i % 1000);
    t.depth = std::to_string(i * 0.01).substr(0, 6);
    t.grtemp = "280.0";
    rows.push_back(t);
  }
  ChildResult r = pass(profile_text(1000, 2147483647, rows), "9.985");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string s = series();
  EXPECT_EQ(s.substr(0, 21), "freq_id: 2147483647\r\n");
  EXPECT_NE(s.find("     9.985  280.000"), std::string::npos);
}

// Linear interpolation: 0.15 is a quarter of the way from 0.10 to 0.30, so 280 + 0.25·10 = 282.5.
TEST_F(Profile, InterpolationThroughTheProgram) {
  std::vector<RowText> rows = example_rows();
  rows[1].depth = "0.10";
  rows[2].depth = "0.30";
  rows[1].grtemp = "280.0";
  rows[2].grtemp = "290.0";
  ChildResult r = pass(profile_text(3, 15, rows), "0.15");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(series().find("     0.150  282.500"), std::string::npos) << series();
}

}  // namespace
