// The scripted form on real-world input: messages in the user's words,
// compressed profiles and depth lists as people type them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/e2e_support.h"
#include "tests/support/tool_check.h"

namespace {

// Text up to the first newline, or all of it when there is none.
std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

// Each test gets a fresh folder holding soil.txt, a copy of the example profile; run starts the
// program there with no standard input and optional extra environment entries.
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
    // True only when the shell line exits with status 0.
    return std::system(("cd '" + dir.path() + "' && " + line).c_str()) == 0;
  }
};

// ---- messages in the user's words -----------------------------------------

TEST_F(ScriptedInput, RefusedFilesAreOneLineWithTheSystemsReasonAndAHint) {
  if (testing_another_build()) GTEST_SKIP() << "the POSIX system texts and hints";
  ASSERT_TRUE(shell("mkdir folder"));
  std::string here = shown_path(dir.path());
  // Input names are shown as full paths, output names as given. A missing file or folder gives
  // status 29, a folder where a file is wanted gives 9. Each refusal is a single line: the
  // program's words, the system's reason in parentheses, then a hint.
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

// The traceback listing appears only with --debug or DEPTHSERIES_TRACEBACK=1; either way the first
// line is the same one a plain run prints, and the status stays 29.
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
  // A shell command, the file suffix, the name looked up in the build's list, and the packages
  // named in hints for a missing tool or library.
  const char* tool;  // compresses standard input to standard output
  const char* suffix;
  const char* name;
  const char* tool_package;
  const char* library_package;
};
const Packer kPackers[] = {{"gzip -c", ".gz", "gzip", "gzip", "zlib1g-dev"},
                           {"xz -c", ".xz", "xz", "xz-utils", "liblzma-dev"},
                           {"zstd -q -c", ".zst", "zstd", "zstd", "libzstd-dev pkg-config"},
                           {"bzip2 -c", ".bz2", "bzip2", "bzip2", "libbz2-dev"}};

#ifndef DEPTHSERIES_BUILD_COMPRESSIONS
// With no list from the build, no ",name," is found, so every format counts as not built.
#define DEPTHSERIES_BUILD_COMPRESSIONS ","
#endif

// Aborts on a name not in kPackers, so a misspelt name in a test stops the run at once.
const Packer& packer(const std::string& name) {
  for (const Packer& p : kPackers)
    if (name == p.name) return p;
  std::abort();
}

// Why the format cannot be tried here, or empty: the build may lack its
// library (the program then refuses such a file) and the machine its tool.
std::string cannot_try(const Packer& p) {
  std::string reason;
  // The build list has commas on both sides of each name, so the lookup of ",gzip," cannot match a
  // longer or shorter name; ",gzip,xz," holds ",xz,".
  if (std::string(DEPTHSERIES_BUILD_COMPRESSIONS).find(std::string(",") + p.name + ",") ==
      std::string::npos)
    reason = std::string("needs ") + p.name + " profiles read, " +
#ifdef DEPTHSERIES_COMPRESSION_TURNED_OFF
             "turned off (-DDEPTHSERIES_COMPRESSION=OFF)";
#else
             "not installed (apt-get install " + p.library_package + ")";
#endif
  std::string tool = p.tool;
  // Only the command's first word, such as zstd from "zstd -q -c", is checked as a tool.
  tool = tool.substr(0, tool.find(' '));
  std::string missing = missing_tools({{tool.c_str(), p.tool_package}});
  // A missing tool alone gives its whole message. After a build reason, it is appended after "; "
  // without its first six characters.
  if (!missing.empty()) reason += reason.empty() ? missing : "; " + missing.substr(6);
  return reason;
}

// The formats of `names` that can be tried here; the reasons of the others,
// joined, in `left_out`.
std::vector<const Packer*> triable(std::initializer_list<const char*> names,
                                   std::string* left_out) {
  // Keeps the order of names. Each format that cannot be tried adds "name not tried: reason" to
  // left_out, joined with "; ".
  std::vector<const Packer*> packers;
  for (const char* name : names) {
    std::string reason = cannot_try(packer(name));
    if (reason.empty())
      packers.push_back(&packer(name));
    else
      *left_out += (left_out->empty() ? "" : "; ") + std::string(name) + " not tried: " + reason;
  }
  return packers;
}

// The plain profile sets the expected bytes, and each triable compression is then run in a folder
// of its own. Formats left out end the test as skipped, after every tried format has been checked.
TEST_F(ScriptedInput, EveryCompressionGivesTheSameFilesAsThePlainProfile) {
  if (testing_another_build()) GTEST_SKIP() << "the Windows build reads no compressed profile";
  std::string left_out;
  std::vector<const Packer*> packers = triable({"gzip", "xz", "zstd", "bzip2"}, &left_out);
  if (packers.empty()) GTEST_SKIP() << left_out;
  const std::vector<std::string> made = {"soil_0.050m.txt", "soil_0.500m.txt", "soil.csv",
                                         "thaw.csv"};
  // Together the text run and the csv run make the four files in made, under the plain profile's
  // stem.
  ChildResult plain = run({"-d", "0.05,0.5", "--thaw", "thaw.csv", "soil.txt"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(run({"--format", "csv", "-d", "0.05,0.5", "soil.txt"}).status, 0);
  std::vector<std::string> expected;
  for (const std::string& f : made) expected.push_back(read_file(dir.file(f)));
  for (const Packer* p : packers) {
    std::string sub = std::string("in_") + p->name;
    ASSERT_TRUE(shell("mkdir " + sub + " && " + p->tool + " < soil.txt > " + sub + "/soil.txt" +
                      p->suffix));
    std::string packed = sub + "/soil.txt" + p->suffix;
    // The made names drop the compression suffix and land in the folder given.
    ChildResult r = run({"-o", sub, "-d", "0.05,0.5", "--thaw", sub + "/thaw.csv", packed});
    EXPECT_EQ(r.status, 0) << p->name << ": " << r.err;
    r = run({"-o", sub, "--format", "csv", "-d", "0.05,0.5", packed});
    EXPECT_EQ(r.status, 0) << p->name << ": " << r.err;
    for (std::size_t k = 0; k < made.size(); ++k)
      EXPECT_EQ(read_file(dir.file(sub + "/" + made[k])), expected[k]) << p->name << " " << made[k];
  }
  // What was tried passed; what was not is reported, not hidden.
  if (!left_out.empty()) GTEST_SKIP() << left_out;
}

// A format this build reads is named by --version and read; one it lacks is
// refused with its name, never taken for plain text.
TEST_F(ScriptedInput, VersionNamesTheCompressionsThisBuildReads) {
  if (testing_another_build()) GTEST_SKIP() << "the build under test is another one";
  ChildResult version = run({"--version"});
  ASSERT_EQ(version.status, 0);
  // The line after "Reads profiles: " must name ", gzip" and the rest exactly when the build list
  // holds them.
  std::string reads = version.out.substr(version.out.find("Reads profiles: "));
  reads = first_line(reads);
  std::string tools_missing;
  for (const Packer& p : kPackers) {
    bool built =
        std::string(DEPTHSERIES_BUILD_COMPRESSIONS).find(std::string(",") + p.name + ",") !=
        std::string::npos;
    EXPECT_EQ(reads.find(std::string(", ") + p.name) != std::string::npos, built)
        << p.name << " in " << reads;
    std::string tool = p.tool;
    tool = tool.substr(0, tool.find(' '));
    std::string missing = missing_tools({{tool.c_str(), p.tool_package}});
    if (!missing.empty()) {
      tools_missing += (tools_missing.empty() ? "" : "; ") + missing;
      continue;
    }
    // A compressed profile named p.gz and so on: a built format reads with status 0, and one not
    // built fails and names its format.
    std::string packed = std::string("p") + p.suffix;
    ASSERT_TRUE(shell(std::string(p.tool) + " < soil.txt > " + packed));
    ChildResult r = run({"-d", "0.5", packed});
    if (built) {
      EXPECT_EQ(r.status, 0) << p.name << ": " << r.err;
    } else {
      EXPECT_NE(r.status, 0) << p.name;
      EXPECT_NE(r.err.find(p.name), std::string::npos) << r.err;
    }
  }
  if (!tools_missing.empty()) GTEST_SKIP() << "not every format tried: " << tools_missing;
}

// Content decides how a file is read: a gzip stream named packed is unpacked, and plain text named
// plain.gz is read as text; plain.gz still loses its .gz in the made name.
TEST_F(ScriptedInput, TheSignatureDecidesNotTheName) {
  if (testing_another_build()) GTEST_SKIP() << "the Windows build reads no compressed profile";
  std::string reason = cannot_try(packer("gzip"));
  if (!reason.empty()) GTEST_SKIP() << reason;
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
  std::string left_out;
  std::vector<const Packer*> packers = triable({"gzip", "zstd", "bzip2", "xz"}, &left_out);
  if (packers.empty()) GTEST_SKIP() << left_out;
  // The cut falls just after a line end past the middle, so each half holds whole lines.
  std::size_t half = example.find('\n', example.size() / 2) + 1;
  write_file(dir.file("a"), example.substr(0, half));
  write_file(dir.file("b"), example.substr(half));
  ASSERT_EQ(run({"--format", "csv", "--output", "plain.csv", "-d", "0.5", "soil.txt"}).status, 0);
  for (const Packer* p : packers) {
    std::string two = std::string("two") + p->suffix;
    // The second stream is appended with >>, so the file holds two complete streams back to back,
    // and the output must equal the plain profile's.
    ASSERT_TRUE(shell(std::string(p->tool) + " a > " + two + " && " + p->tool + " b >> " + two));
    ChildResult r = run({"--format", "csv", "--output", "-", "-d", "0.5", two});
    EXPECT_EQ(r.status, 0) << two << ": " << r.err;
    EXPECT_EQ(r.out, read_file(dir.file("plain.csv"))) << two;
  }
  if (!left_out.empty()) GTEST_SKIP() << left_out;
}

TEST_F(ScriptedInput, DamagedCompressedDataEndTheRunInTheLibrarysWords) {
  if (testing_another_build()) GTEST_SKIP() << "the Windows build reads no compressed profile";
  std::string left_out;
  std::vector<const Packer*> packers = triable({"gzip", "xz"}, &left_out);
  if (packers.empty()) GTEST_SKIP() << left_out;
  std::string here = shown_path(dir.path());
  struct Case {
    const char* format;
    const char* make;
    const char* file;
    std::string line;
  } cases[] = {
      {"gzip", "gzip -c soil.txt | head -c 5000 > cut.gz", "cut.gz",
       "cannot decompress (gzip: the compressed data end early (is the file cut off?))"},
      {"gzip", "printf '\\037\\213xxxxxxxxxxxxxxxxxxxx' > bad.gz", "bad.gz",
       "cannot decompress (gzip: unknown compression method)"},
      {"xz", "xz -c soil.txt | head -c 3000 > cut.xz", "cut.xz",
       "cannot decompress (xz: the compressed data end early (is the file cut off?))"},
  };
  for (const Case& c : cases) {
    bool tried = false;
    // A case runs only when its format is among the triable ones.
    for (const Packer* p : packers) tried = tried || std::string(p->name) == c.format;
    if (!tried) continue;
    ASSERT_TRUE(shell(c.make)) << c.make;
    ChildResult r = run({"-d", "0.5", c.file});
    // Damaged data gives status 39 and one line in the library's words, with no traceback.
    EXPECT_EQ(low_byte(r.status), 39) << c.file;
    EXPECT_EQ(first_line(r.err), "depthseries: " + here + "/" + c.file + ": " + c.line);
    EXPECT_EQ(r.err.find("#0"), std::string::npos) << r.err;
  }
  if (!left_out.empty()) GTEST_SKIP() << left_out;
}

// ---- depth lists --------------------------------------------------------------

TEST_F(ScriptedInput, DepthListMistakesAreUsageErrorsThatNameTheDepth) {
  // Each mistake is status 3 with the depth named as typed. "0.1," followed by "0.5" reads as a
  // list split by a space. ".1d0" reads as 0.1, so it is a duplicate.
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
  // Negative zero is taken as 0 and named 0.000.
  ChildResult r = run({"-d", "-0", "soil.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_exists(dir.file("soil_0.000m.txt")));
}

// Traced: 0.10049 and 0.10051 both round to 0.1005 at four decimals, so 0.10049 needs five.
// 0.10051 is 0.101 at three, unlike the others' 0.100. 0.1 and 0.1004 differ from the rest at four
// decimals.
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

// A yearly file alone makes no depth files; --format text adds them, and the yearly file comes out
// byte for byte the same.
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
