// The program's console dialogue and its depth passes, run as a child with real
// files and a real standard input.
#include <gtest/gtest.h>

#include "tests/support/e2e_support.h"

namespace {

// Runs the program with no arguments, so it asks its questions on the console; the answers are fed
// in as the bytes of standard input.
class Dialogue : public ::testing::Test {
 protected:
  TempDir dir;
  ChildResult run(const std::string& answers) {
    return run_child(program_argv(), StdinSource::bytes(answers), dir.path());
  }
  void write_example() { write_file(dir.file("p.txt"), profile_text(3, 15, example_rows())); }
};

TEST_F(Dialogue, ConsoleScreenOfOneDepth) {
  write_example();
  ChildResult r = run("p.txt\n0.5\nd.txt\nn\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, screen_start() + screen_depth());
}

TEST_F(Dialogue, WorkedExampleDepths) {
  write_example();
  const std::string head = series_header("        15");
  struct Case {
    const char* depth;
    std::string records;
  } cases[] = {
      {"0.5",
       " 2008   45    6   30   SM     0.500  284.000  0.4000E+00  0.5000E-01  0.4500E+00  "
       "0.3000E-04   B\r\n"},
      {"0.25",
       " 2008   45    6   30   SM     0.250  282.000  0.3000E+00  0.1000E+00  0.4000E+00  "
       "0.2000E-04   B\r\n"},
      {"0.0",
       " 2008   45    6   30   SM     0.000  280.000  0.2000E+00  0.0000E+00  0.2000E+00  "
       "0.1000E-04   A\r\n"},
      {"1.0", ""},
  };
  for (const Case& c : cases) {
    ChildResult r = run(std::string("p.txt\n") + c.depth + "\nd.txt\nn\n");
    EXPECT_EQ(r.status, 0) << c.depth << r.err;
    EXPECT_EQ(read_file(dir.file("d.txt")), head + c.records) << c.depth;
  }
}

TEST_F(Dialogue, SeveralDepthsInOneRun) {
  write_example();
  // Both "y" and "Yes" ask for another depth, and each depth adds one more depth screen.
  ChildResult r = run("p.txt\n0.5\na.txt\ny\n0.25\nb.txt\nYes\n1.0\nc.txt\nn\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, screen_start() + screen_depth() + screen_depth() + screen_depth());
  const std::string head = series_header("        15");
  EXPECT_EQ(read_file(dir.file("a.txt")),
            head +
                " 2008   45    6   30   SM     0.500  284.000  0.4000E+00  0.5000E-01  0.4500E+00  "
                "0.3000E-04   B\r\n");
  EXPECT_EQ(read_file(dir.file("b.txt")),
            head +
                " 2008   45    6   30   SM     0.250  282.000  0.3000E+00  0.1000E+00  0.4000E+00  "
                "0.2000E-04   B\r\n");
  EXPECT_EQ(read_file(dir.file("c.txt")), head);
}

TEST_F(Dialogue, AnswersThatEndTheRun) {
  write_example();
  // Each of these answers ends the run after the first depth, including a "y" with a leading blank
  // and an empty line.
  for (const char* answer : {"n", "N", "1", " y", "", "no"}) {
    ChildResult r = run(std::string("p.txt\n0.5\nd.txt\n") + answer + "\n");
    EXPECT_EQ(r.status, 0) << "[" << answer << "]";
    EXPECT_EQ(r.out, screen_start() + screen_depth()) << "[" << answer << "]";
  }
}

TEST_F(Dialogue, DepthLineRules) {
  write_example();
  // Empty lines before the depth are skipped; the rest of the depth line is
  // dropped; the output name comes from the next line.
  ChildResult r = run("p.txt\n\n   \n.5 0.25 x\nd.txt\nn\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file(dir.file("d.txt")).find("     0.500  284.000"), std::string::npos);
  // A null value leaves the depth as it was: 0 before the first one.
  r = run("p.txt\n,\nd.txt\nn\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file(dir.file("d.txt")).find("     0.000  280.000"), std::string::npos);
}

TEST_F(Dialogue, SameDepthTwiceGivesIdenticalFiles) {
  // The same depth asked twice in one run must produce identical files from the example profile.
  write_file(dir.file("p.txt"), read_file(EXAMPLES_DIR "/soil_profile.txt"));
  ChildResult r = run("p.txt\n0.3\na.txt\ny\n0.3\nb.txt\nn\n");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string a = read_file(dir.file("a.txt"));
  EXPECT_EQ(a, read_file(dir.file("b.txt")));
  EXPECT_GT(a.size(), 72u * 98u);  // a record for every hour of the example
}

// A null value (a lone comma) keeps what its field held: every pass starts
// from a cleared block, so it reads 0 in the first block of each pass, never
// the value the previous pass left there.
TEST_F(Dialogue, NullValueInTheFirstBlockReadsZeroInEveryPass) {
  // In the first block, node 2's temperature is a null value; in the second block it is 300.0.
  // Both passes reading 0 give 143.000 at 0.5 m, so a.txt equal to b.txt shows that the second
  // pass did not inherit 300.0.
  std::vector<RowText> rows = example_rows();
  std::vector<RowText> second = example_rows();
  rows[1].grtemp = ",";
  second[1].grtemp = "300.0";
  rows.insert(rows.end(), second.begin(), second.end());
  write_file(dir.file("p.txt"), profile_text(3, 15, rows));
  ChildResult r = run("p.txt\n0.5\na.txt\ny\n0.5\nb.txt\nn\n");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string a = read_file(dir.file("a.txt"));
  EXPECT_EQ(a, read_file(dir.file("b.txt")));
  EXPECT_EQ(a, series_header("        15") +
                   " 2008   45    6   30   SM     0.500  143.000  0.4000E+00  0.5000E-01  "
                   "0.4500E+00  0.3000E-04   B\r\n"
                   " 2008   45    6   30   SM     0.500  293.000  0.4000E+00  0.5000E-01  "
                   "0.4500E+00  0.3000E-04   B\r\n");
}

TEST_F(Dialogue, MissingProfileFile) {
  ChildResult r = run("missing.txt\n");
  EXPECT_EQ(low_byte(r.status), 29);
  // Only the first prompt is shown before the failure ends the run.
  EXPECT_EQ(r.out, " Enter the name of the input file ");
  std::string first = r.err.substr(0, r.err.find('\n'));
  EXPECT_EQ(first, "depthseries: severe (29): file not found, unit 5, file " +
                       shown_path(dir.file("missing.txt")));
}

TEST_F(Dialogue, EndOfConsoleInputAtEachAnswer) {
  write_example();
  // Input stops after each answer in turn; every cut ends with status 24 on console unit -4.
  for (const char* input : {"", "p.txt\n", "p.txt\n0.5\n", "p.txt\n0.5\nd.txt\n"}) {
    ChildResult r = run(input);
    EXPECT_EQ(low_byte(r.status), 24) << input;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              "depthseries: severe (24): end-of-file during read, unit -4, file CONIN$")
        << input;
  }
}

TEST_F(Dialogue, BadDepthText) {
  write_example();
  // A depth of "abc" ends the run with the syntax-error status 59 before any output file is
  // opened.
  ChildResult r = run("p.txt\nabc\nd.txt\nn\n");
  EXPECT_EQ(low_byte(r.status), 59);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
            "depthseries: severe (59): list-directed I/O syntax error, unit -4, file CONIN$");
  EXPECT_FALSE(file_exists(dir.file("d.txt")));
}

TEST_F(Dialogue, OutputFileNamingTheProfile) {
  write_example();
  std::string before = read_file(dir.file("p.txt"));
  // Naming the profile as the output is an open failure on unit 6 with status 30, and the
  // profile's bytes must stay unchanged.
  ChildResult r = run("p.txt\n0.5\np.txt\nn\n");
  EXPECT_EQ(low_byte(r.status), 30);
  EXPECT_NE(r.err.find("depthseries: severe (30): open failure, unit 6, file " +
                       shown_path(dir.file("p.txt"))),
            std::string::npos);
  EXPECT_EQ(read_file(dir.file("p.txt")), before);
}

}  // namespace
