// The scripted form on real-world input: messages in the user's words,
// compressed profiles and depth lists as people type them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/e2e_support.h"

namespace {

std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

class ScriptedInput : public ::testing::Test {
 protected:
  TempDir dir;
  std::string example = read_file(std::string(EXAMPLES_DIR) + "/soil_profile.txt");
  void SetUp() override { write_file(dir.file("soil.txt"), example); }
  ChildResult run(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
    ChildOptions o;
    o.cwd = dir.path();
    o.env = std::move(env);
    return run_child(program_argv(args), StdinSource::null(), o);
  }
  // Runs a shell line in the test's folder (the compressors as a user runs them).
  bool shell(const std::string& line) {
    return std::system(("cd '" + dir.path() + "' && " + line).c_str()) == 0;
  }
};

// ---- messages in the user's words -----------------------------------------

TEST_F(ScriptedInput, RefusedFilesAreOneLineWithTheSystemsReasonAndAHint) {
  if (testing_another_build()) GTEST_SKIP() << "the POSIX system texts and hints";
  ASSERT_TRUE(shell("mkdir folder"));
  std::string here = shown_path(dir.path());
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string line;
  } cases[] = {
      {{"-d", "0.5", "missing.txt"},
       29,
       here + "/missing.txt: file not found (No such file or directory)"},
      {{"-d", "0.5", "gone/missing.txt"},
       29,
       here + "/gone/missing.txt: file not found (No such file or directory); the folder " + here +
           "/gone does not exist"},
      {{"-d", "0.5", "folder"},
       9,
       here + "/folder: permission to access file denied (Is a directory); is a folder: give a "
              "file name"},
      {{"--format", "csv", "--output", "folder", "-d", "0.5", "soil.txt"},
       9,
       "folder: permission to access file denied (Is a directory); is a folder: give a file name"},
      {{"--format", "csv", "--output", "gone/x.csv", "-d", "0.5", "soil.txt"},
       29,
       "gone/x.csv: file not found (No such file or directory); the folder gone does not exist"},
      {{"-d", "0.5:gone/x.txt", "soil.txt"},
       29,
       here + "/gone/x.txt: file not found (No such file or directory); the folder " + here +
           "/gone does not exist"},
      {{"--thaw", "folder", "soil.txt"},
       9,
       "folder: permission to access file denied (Is a directory); is a folder: give a file name"},
  };
  for (const Case& c : cases) {
    ChildResult r = run(c.args);
    EXPECT_EQ(low_byte(r.status), c.status) << c.line;
    EXPECT_EQ(r.err, "depthseries: " + c.line + "\n");
  }
}

TEST_F(ScriptedInput, TheListingOnlyWhenAskedFor) {
  ChildResult plain = run({"-d", "0.5", "missing.txt"});
  ChildResult flag = run({"--debug", "-d", "0.5", "missing.txt"});
  ChildResult env = run({"-d", "0.5", "missing.txt"}, {"DEPTHSERIES_TRACEBACK=1"});
  EXPECT_EQ(plain.err.find("#0"), std::string::npos) << plain.err;
  for (const ChildResult& r : {flag, env}) {
    EXPECT_EQ(low_byte(r.status), 29);
    EXPECT_EQ(first_line(r.err), first_line(plain.err));
    EXPECT_NE(r.err.find("\n  #0 "), std::string::npos) << r.err;
  }
}

// ---- compressed profiles ----------------------------------------------------

struct Packer {
  const char* tool;  // compresses standard input to standard output
  const char* suffix;
  const char* name;
};
const Packer kPackers[] = {{"gzip -c", ".gz", "gzip"},
                           {"xz -c", ".xz", "xz"},
                           {"zstd -q -c", ".zst", "zstd"},
                           {"bzip2 -c", ".bz2", "bzip2"}};

bool have_tool(const Packer& p) {
  std::string tool(p.tool);
  tool = tool.substr(0, tool.find(' '));
  return std::system(("command -v " + tool + " > /dev/null").c_str()) == 0;
}

TEST_F(ScriptedInput, EveryCompressionGivesTheSameFilesAsThePlainProfile) {
  if (testing_another_build()) GTEST_SKIP() << "the Windows build reads no compressed profile";
  const std::vector<std::string> made = {"soil_0.050m.txt", "soil_0.500m.txt", "soil.csv",
                                         "thaw.csv"};
  ChildResult plain = run({"-d", "0.05,0.5", "--thaw", "thaw.csv", "soil.txt"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(run({"--format", "csv", "-d", "0.05,0.5", "soil.txt"}).status, 0);
  std::vector<std::string> expected;
  for (const std::string& f : made) expected.push_back(read_file(dir.file(f)));
  for (const Packer& p : kPackers) {
    if (!have_tool(p)) {
      ADD_FAILURE() << p.name << " is not installed (the CI installs it)";
      continue;
    }
    std::string sub = std::string("in_") + p.name;
    ASSERT_TRUE(
        shell("mkdir " + sub + " && " + p.tool + " < soil.txt > " + sub + "/soil.txt" + p.suffix));
    std::string packed = sub + "/soil.txt" + p.suffix;
    // The made names drop the compression suffix and land in the folder given.
    ChildResult r = run({"-o", sub, "-d", "0.05,0.5", "--thaw", sub + "/thaw.csv", packed});
    EXPECT_EQ(r.status, 0) << p.name << ": " << r.err;
    r = run({"-o", sub, "--format", "csv", "-d", "0.05,0.5", packed});
    EXPECT_EQ(r.status, 0) << p.name << ": " << r.err;
    for (std::size_t k = 0; k < made.size(); ++k)
      EXPECT_EQ(read_file(dir.file(sub + "/" + made[k])), expected[k]) << p.name << " " << made[k];
  }
}

TEST_F(ScriptedInput, TheSignatureDecidesNotTheName) {
  if (testing_another_build()) GTEST_SKIP() << "the Windows build reads no compressed profile";
  // Compressed without a suffix, and a plain file that is called .gz.
  ASSERT_TRUE(shell("gzip -c < soil.txt > packed && cp soil.txt plain.gz"));
  ASSERT_EQ(run({"-d", "0.5", "soil.txt"}).status, 0);
  ASSERT_EQ(run({"-d", "0.5", "packed"}).status, 0);
  ASSERT_EQ(run({"-d", "0.5", "plain.gz"}).status, 0);
  std::string expected = read_file(dir.file("soil_0.500m.txt"));
  EXPECT_EQ(read_file(dir.file("packed_0.500m.txt")), expected);
  EXPECT_EQ(read_file(dir.file("plain_0.500m.txt")), expected);
}

TEST_F(ScriptedInput, ConcatenatedStreamsAreReadOnAsTheirToolsDo) {
  if (testing_another_build()) GTEST_SKIP() << "the Windows build reads no compressed profile";
  std::size_t half = example.find('\n', example.size() / 2) + 1;
  write_file(dir.file("a"), example.substr(0, half));
  write_file(dir.file("b"), example.substr(half));
  ASSERT_TRUE(shell("gzip -c a > two.gz && gzip -c b >> two.gz"));
  ASSERT_TRUE(shell("zstd -q -c a > two.zst && zstd -q -c b >> two.zst"));
  ASSERT_TRUE(shell("bzip2 -c a > two.bz2 && bzip2 -c b >> two.bz2"));
  ASSERT_TRUE(shell("xz -c a > two.xz && xz -c b >> two.xz"));
  ASSERT_EQ(run({"--format", "csv", "--output", "plain.csv", "-d", "0.5", "soil.txt"}).status, 0);
  for (const char* f : {"two.gz", "two.zst", "two.bz2", "two.xz"}) {
    ChildResult r = run({"--format", "csv", "--output", "-", "-d", "0.5", f});
    EXPECT_EQ(r.status, 0) << f << ": " << r.err;
    EXPECT_EQ(r.out, read_file(dir.file("plain.csv"))) << f;
  }
}

TEST_F(ScriptedInput, DamagedCompressedDataEndTheRunInTheLibrarysWords) {
  if (testing_another_build()) GTEST_SKIP() << "the Windows build reads no compressed profile";
  ASSERT_TRUE(
      shell("gzip -c soil.txt | head -c 5000 > cut.gz && "
            "printf '\\037\\213xxxxxxxxxxxxxxxxxxxx' > bad.gz && "
            "xz -c soil.txt | head -c 3000 > cut.xz"));
  std::string here = shown_path(dir.path());
  struct Case {
    const char* file;
    std::string line;
  } cases[] = {
      {"cut.gz", "cannot decompress (gzip: the compressed data end early (is the file cut off?))"},
      {"bad.gz", "cannot decompress (gzip: unknown compression method)"},
      {"cut.xz", "cannot decompress (xz: the compressed data end early (is the file cut off?))"},
  };
  for (const Case& c : cases) {
    ChildResult r = run({"-d", "0.5", c.file});
    EXPECT_EQ(low_byte(r.status), 39) << c.file;
    EXPECT_EQ(first_line(r.err), "depthseries: " + here + "/" + c.file + ": " + c.line);
    EXPECT_EQ(r.err.find("#0"), std::string::npos) << r.err;
  }
}

// ---- depth lists --------------------------------------------------------------

TEST_F(ScriptedInput, DepthListMistakesAreUsageErrorsThatNameTheDepth) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"-d", "-0.1", "soil.txt"}, "a depth is metres below the surface, not negative: '-0.1'"},
      {{"-d", "0.1,-1e-3", "soil.txt"},
       "a depth is metres below the surface, not negative: '-1e-3'"},
      {{"-d", "0.1,", "0.5", "soil.txt"}, "no spaces in a depth list: '0.5'"},
      {{"--format", "csv", "-d", "0.1,0.1", "soil.txt"}, "depth given twice: '0.1'"},
      {{"-d", "0.1", "-d", ".1d0", "soil.txt"}, "depth given twice: '.1d0'"},
      {{"-d", "5q-1", "soil.txt"}, "not a depth: '5q-1'"},
      {{"-d", "5-1", "soil.txt"}, "not a depth: '5-1'"},
      {{"-d", "0.5e", "soil.txt"}, "not a depth: '0.5e'"},
  };
  for (const Case& c : cases) {
    ChildResult r = run(c.args);
    EXPECT_EQ(r.status, 3) << c.line;
    EXPECT_EQ(first_line(r.err), "depthseries: " + c.line);
  }
  ChildResult r = run({"-d", "-0", "soil.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_exists(dir.file("soil_0.000m.txt")));
}

TEST_F(ScriptedInput, DepthsThatDifferGetNamesThatDiffer) {
  // Each depth takes the fewest decimals (three at least) at which it differs
  // from every other: 0.10049 is 0.100 as 0.1 is, and 0.1005 as 0.10051 is.
  ChildResult r = run({"-d", "0.1,0.1004,0.5,0.10049,0.10051", "soil.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* f : {"soil_0.1000m.txt", "soil_0.1004m.txt", "soil_0.500m.txt",
                        "soil_0.10049m.txt", "soil_0.101m.txt"})
    EXPECT_TRUE(file_exists(dir.file(f))) << f;
  // Each file holds its own depth's series.
  EXPECT_NE(read_file(dir.file("soil_0.1000m.txt")), read_file(dir.file("soil_0.1004m.txt")));
}

TEST_F(ScriptedInput, YearlyStatisticsMakeNoDepthFilesUnlessTextIsAsked) {
  ChildResult r = run({"-d", "0.1,0.5", "--yearly", "y.csv", "soil.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_exists(dir.file("y.csv")));
  EXPECT_FALSE(file_exists(dir.file("soil_0.100m.txt")));
  EXPECT_FALSE(file_exists(dir.file("soil_0.500m.txt")));
  r = run({"-d", "0.1,0.5", "--yearly", "y2.csv", "--format", "text", "soil.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_exists(dir.file("soil_0.100m.txt")));
  EXPECT_TRUE(file_exists(dir.file("soil_0.500m.txt")));
  EXPECT_EQ(read_file(dir.file("y.csv")), read_file(dir.file("y2.csv")));
}

}  // namespace
