// The profile as the program reads it: a compressed profile gives the bytes
// of the plain one in every output, at any codec and level and wherever the
// decompressor stops; a format the build left out is one line and a status
// of its own; the edges of the compressed formats; what a diagnostic shows
// of a bad field; the largest node count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/e2e_support.h"
#include "tests/support/profile_model_text.h"

namespace {

constexpr int kUnreadableCompressionStatus = 7;

std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

enum class RowShape { kLf, kCrLf, kLongRows };

// A profile as the ground model writes it, hourly steps; long rows carry
// text past the columns that count.
std::string model_profile(int nodes, int steps, RowShape shape) {
  ProfileModel m;
  model_start(&m, nodes, 12.0, 100, shape == RowShape::kCrLf ? "\r\n" : "\n");
  if (shape != RowShape::kLongRows) return model_text(&m, steps, 6);
  return model_text(&m, steps, 6, [](int s, int i) {
    return std::string(static_cast<std::size_t>(40 + (s * 13 + i) % 300), ' ');
  });
}

struct Packer {
  const char* name;
  const char* tool;       // compresses standard input to standard output
  const char* levels[3];  // fastest, default, strongest
};

const Packer kPackers[] = {{"gzip", "gzip -c", {"-1", "-6", "-9"}},
                           {"xz", "xz -c", {"-0", "-6", "-9"}},
                           {"zstd", "zstd -q -c", {"-1", "-3", "-19"}},
                           {"bzip2", "bzip2 -c", {"-1", "-6", "-9"}}};

// Whether the build under test reads the format (another build, the
// Windows one, reads none).
bool build_reads(const std::string& name) {
  if (testing_another_build()) return false;
  std::string list = std::string(",") + COMPRESSED_FORMATS + ",";
  return list.find("," + name + ",") != std::string::npos;
}

bool have_tool(const Packer& p) {
  std::string tool(p.tool);
  tool = tool.substr(0, tool.find(' '));
  return std::system(("command -v " + tool + " > /dev/null").c_str()) == 0;
}

class InputReading : public ::testing::Test {
 protected:
  TempDir dir;
  bool shell(const std::string& line) {
    return std::system(("cd '" + dir.path() + "' && " + line).c_str()) == 0;
  }
  ChildResult run(const std::vector<std::string>& args) {
    return run_child(program_argv(args), StdinSource::null(), dir.path());
  }
  // Every text output of one profile, made in a folder of its own: depth
  // series files, thaw depth, active layer and yearly statistics, then the
  // CSV file. The bytes of each, in a fixed order, and the runs' statuses
  // and diagnostics.
  std::string outputs(const std::string& profile) {
    std::string folder = profile + ".out";
    std::filesystem::create_directory(dir.file(folder));
    ChildResult text =
        run({"-o", folder, "-d", "0.05,0.5,2.5", "--thaw", folder + "/thaw.csv", "--active-layer",
             folder + "/active.csv", "--yearly", folder + "/yearly.csv", profile});
    ChildResult csv = run({"--format", "csv", "--output", "-", "-d", "0.05,0.5,2.5", profile});
    std::string all = "status " + std::to_string(text.status) + " " + text.err + "status " +
                      std::to_string(csv.status) + " " + csv.err + csv.out;
    for (const auto& e : std::filesystem::directory_iterator(dir.file(folder)))
      all += "\n== " + e.path().filename().string() + "\n" + read_file(e.path().string());
    std::filesystem::remove_all(dir.file(folder));
    return all;
  }
};

// Names each output by the plain file's stem: the compressed copies are
// called p.txt.gz and so on in folders of their own, so the made names agree.
TEST_F(InputReading, EveryCodecAndLevelGivesThePlainFilesOutputsByteForByte) {
  if (testing_another_build()) GTEST_SKIP() << "the Windows build reads no compressed profile";
  struct Profile {
    const char* what;
    std::string text;
  } profiles[] = {
      {"a few steps", model_profile(7, 30, RowShape::kLf)},
      {"CR LF rows, 1.5 MB", model_profile(60, 240, RowShape::kCrLf)},
      {"long rows, 2.5 MB", model_profile(40, 250, RowShape::kLongRows)},
  };
  for (const Profile& p : profiles) {
    std::filesystem::remove_all(dir.file("in"));
    std::filesystem::create_directory(dir.file("in"));
    write_file(dir.file("in/p.txt"), p.text);
    const std::string want = outputs("in/p.txt");
    ASSERT_NE(want.find("status 0 status 0 "), std::string::npos) << p.what << want.substr(0, 300);
    for (const Packer& k : kPackers) {
      if (!build_reads(k.name)) continue;  // refused: see below
      if (!have_tool(k)) {
        ADD_FAILURE() << k.name << " is not installed (the CI installs it)";
        continue;
      }
      for (const char* level : k.levels) {
        std::string sub = std::string(k.name) + level;
        std::filesystem::create_directory(dir.file(sub));
        ASSERT_TRUE(shell(std::string(k.tool) + " " + level + " < in/p.txt > " + sub + "/p.txt"));
        EXPECT_EQ(outputs(sub + "/p.txt"), want) << p.what << ", " << k.name << " " << level;
        std::filesystem::remove_all(dir.file(sub));
      }
    }
  }
}

// A gzip file whose decompressor stops in the middle of a row and then hands
// on a piece without a line end: here at the boundaries of the members of a
// file made by concatenation (gzip -t passes it, zcat reads every line), as
// it happens at a boundary of the compressed reads in a long single stream.
TEST_F(InputReading, AGzipPieceWithoutALineEndIsReadOn) {
  if (!build_reads("gzip")) GTEST_SKIP() << "this build reads no gzip";
  std::string text = model_profile(60, 500, RowShape::kLf);  // 3 MB
  std::size_t cut = text.find('\n', text.size() / 2) + 40;
  write_file(dir.file("a"), text.substr(0, cut));
  write_file(dir.file("b"), text.substr(cut, 3));
  write_file(dir.file("c"), text.substr(cut + 3));
  std::filesystem::create_directory(dir.file("plain"));
  write_file(dir.file("plain/p.txt"), text);
  std::filesystem::create_directory(dir.file("gz"));
  ASSERT_TRUE(
      shell("gzip -1 -c a > gz/p.txt && gzip -1 -c b >> gz/p.txt && "
            "gzip -1 -c c >> gz/p.txt && gzip -t gz/p.txt"));
  std::string want = outputs("plain/p.txt");
  ASSERT_NE(want.find("status 0 status 0 "), std::string::npos) << want.substr(0, 300);
  EXPECT_EQ(outputs("gz/p.txt"), want);
}

TEST_F(InputReading, AFormatTheBuildLeftOutIsOneLineAndItsOwnStatus) {
  write_file(dir.file("p.txt"), model_profile(5, 4, RowShape::kLf));
  int refused = 0;
  for (const Packer& k : kPackers) {
    if (build_reads(k.name)) continue;  // read: see above
    if (!have_tool(k)) continue;
    std::string packed = std::string("p.") + k.name;
    ASSERT_TRUE(shell(std::string(k.tool) + " < p.txt > " + packed));
    write_file(dir.file("d.txt"), "former\n");
    ChildResult r = run({"-d", "0.5:d.txt", "--thaw", "thaw.csv", packed});
    EXPECT_EQ(low_byte(r.status), kUnreadableCompressionStatus) << k.name << ": " << r.err;
    EXPECT_EQ(r.err, "depthseries: " + packed + ": looks " + k.name +
                         "-compressed, which this build cannot read: decompress it first\n");
    EXPECT_EQ(read_file(dir.file("d.txt")), "former\n") << k.name;
    EXPECT_FALSE(std::filesystem::exists(dir.file("thaw.csv"))) << k.name;
    ++refused;
  }
  if (refused == 0)
    GTEST_SKIP() << "this build reads every format (a build without them: "
                    "-DDEPTHSERIES_COMPRESSION=OFF)";
}

// gzip and bzip2 take zero bytes after the last stream as padding, and so
// does the program; anything after the padding is damage, as a cut file is.
TEST_F(InputReading, ZeroPaddingAfterAGzipOrBzip2StreamEndsTheData) {
  if (testing_another_build()) GTEST_SKIP() << "the Windows build reads no compressed profile";
  std::filesystem::create_directory(dir.file("in"));
  write_file(dir.file("in/p.txt"), model_profile(9, 40, RowShape::kLf));
  const std::string want = outputs("in/p.txt");
  std::string here = shown_path(dir.path());
  for (const Packer& k : {kPackers[0], kPackers[3]}) {
    if (!build_reads(k.name) || !have_tool(k)) continue;
    std::string sub = std::string("pad_") + k.name;
    std::filesystem::create_directory(dir.file(sub));
    ASSERT_TRUE(shell(std::string(k.tool) + " < in/p.txt > " + sub +
                      "/p.txt && head -c 700 /dev/zero >> " + sub + "/p.txt"));
    EXPECT_EQ(outputs(sub + "/p.txt"), want) << k.name;
    ASSERT_TRUE(shell("printf 'xy' >> " + sub + "/p.txt"));
    ChildResult r = run({"-d", "0.5", sub + "/p.txt"});
    EXPECT_EQ(low_byte(r.status), 39) << k.name;
    EXPECT_EQ(first_line(r.err), "depthseries: " + here + "/" + sub +
                                     "/p.txt: cannot decompress (" + k.name +
                                     ": other bytes after the zero padding at the end)");
  }
}

// Compressed data inside compressed data would reach the rows as binary
// text; the line names the profile, never an internal record.
TEST_F(InputReading, CompressedDataInsideCompressedDataNameTheProfile) {
  if (!build_reads("gzip") || !build_reads("xz")) GTEST_SKIP() << "this build reads no gzip";
  write_file(dir.file("p.txt"), model_profile(5, 4, RowShape::kLf));
  ASSERT_TRUE(shell("gzip -c p.txt | gzip -c > twice.gz && xz -c p.txt | gzip -c > inner_xz.gz"));
  std::string here = shown_path(dir.path());
  struct Case {
    const char* file;
    const char* inner;
  } cases[] = {{"twice.gz", "gzip"}, {"inner_xz.gz", "xz"}};
  for (const Case& c : cases) {
    ChildResult r = run({"-d", "0.5", c.file});
    EXPECT_EQ(low_byte(r.status), 39) << c.file;
    EXPECT_EQ(first_line(r.err), "depthseries: " + here + "/" + c.file +
                                     ": cannot decompress (gzip: its data are " + c.inner +
                                     "-compressed again: decompress them twice)");
    EXPECT_EQ(r.err.find("Internal"), std::string::npos) << r.err;
  }
}

// A field's control bytes would move the cursor or clear the screen where
// the diagnostic is shown: they come escaped.
TEST_F(InputReading, ABadFieldsControlBytesAreShownEscaped) {
  std::vector<RowText> rows = example_rows();
  rows[1].grtemp =
      "\x1b[2J\x07"
      "1\\";
  write_file(dir.file("p.txt"), profile_text(3, 15, rows));
  ChildResult r = run({"-d", "0.5", "p.txt"});
  EXPECT_EQ(low_byte(r.status), 59) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 5, columns 43-49 (\"\\x1B[2J\\x071\\\\\")"), std::string::npos)
      << r.err;
}

// The node column holds three digits: the scripted form, which checks each
// row's node number, takes 999 nodes and refuses 1000 before it writes
// anything. The dialogue reads a block of 1000 rows as it always has.
TEST_F(InputReading, TheScriptedFormTakesAtMost999Nodes) {
  auto rows_of = [](int n) {
    std::vector<RowText> rows;
    for (int i = 0; i < n; ++i) {
      RowText t = example_rows()[0];
      t.node = std::to_string((i + 1) % 1000);
      t.depth = std::to_string(i * 0.01).substr(0, 6);
      rows.push_back(t);
    }
    return rows;
  };
  write_file(dir.file("p999.txt"), profile_text(999, 15, rows_of(999)));
  ChildResult r = run({"-d", "9.9:d999.txt", "p999.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  write_file(dir.file("p1000.txt"), profile_text(1000, 15, rows_of(1000)));
  write_file(dir.file("d1000.txt"), "former\n");
  r = run({"-d", "9.9:d1000.txt", "p1000.txt"});
  EXPECT_EQ(low_byte(r.status), 64) << r.err;
  EXPECT_NE(r.err.find("node count 1000 in columns 25-28 of line 1 is outside 1 to 999"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(read_file(dir.file("d1000.txt")), "former\n");
}

}  // namespace
