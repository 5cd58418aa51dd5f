// The profile reader as an object on a unit of its own: the blocks it gives,
// how its pass ends (a whole file, a cut-off end of each kind, a row out of
// place), and the file and line its failures name.
#include "profile/profile_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "recordio/channel/channel.h"
#include "tests/support/exit_status.h"
#include "tests/support/scratch_files.h"

using namespace depthseries;

namespace {

// Not the program's profile unit: the reader reads whatever unit it is given.
constexpr int kUnit = 11;

struct Row {
  int year = 2008, day = 105, hour = 0, minute = 0, node = 1;
  double depth = 0.0;
};

// A row line in the profile's columns (101 of them).
std::string row_line(const Row& r) {
  char line[160];
  std::snprintf(line, sizeof line, "%5d%5d%5d%5d%5d%5s%10.3f%9.3f%12.4E%12.4E%12.4E%12.4E%4s",
                r.year, r.day, r.hour, r.minute, r.node, "SM", r.depth, 271.5 + r.node, 0.25, 0.125,
                0.375, 1.5e-5, "F");
  return line;
}

std::string header(int node_count) {
  char line[64];
  std::snprintf(line, sizeof line, " Soil state profile  %7d nodes,freq %9d", node_count, 1);
  return std::string(line) + "\n second\n third\n";
}

// `steps` steps of `nodes` rows, an hour apart, each line ended by LF.
std::string steps_text(int steps, int nodes) {
  std::string s;
  for (int t = 0; t < steps; ++t)
    for (int i = 1; i <= nodes; ++i) s += row_line({2008, 105, t, 0, i, 0.1 * (i - 1)}) + "\n";
  return s;
}

struct Pass {
  int blocks;
  ProfileEnd end;
  long long first_left_out, last_line;
  ProfileReader reader;
};

Pass read_all(const std::string& path, bool checked) {
  Pass p{};
  static ProfileBlock block;
  block = ProfileBlock{};
  start_profile_reader(&p.reader, kUnit, checked);
  open_channel(kUnit, path.data(), path.size(), "old", OpenUse::kSharedInput);
  ProfileHeader h = read_profile_header(&p.reader);
  while (read_profile_block(&p.reader, h.node_count, &block)) {
    ++p.blocks;
    settle_profile_block(&block);
    EXPECT_EQ(block.rows[1].hour, p.blocks - 1);
    EXPECT_DOUBLE_EQ(block.rows[h.node_count].water_ice, 0.375);
  }
  close_channel(kUnit);
  p.end = p.reader.end;
  p.first_left_out = p.reader.first_left_out;
  p.last_line = p.reader.line_number;
  return p;
}

TEST(ProfileReader, HowAPassEnds) {
  ScratchDir dir;
  std::string path = dir.file("p.txt");
  std::string whole = header(3) + steps_text(2, 3);  // lines 4-9
  std::string last = row_line({2008, 105, 1, 0, 3, 0.2});
  std::string two_and_a_bit = whole + row_line({2008, 105, 2, 0, 1, 0.0});
  struct Case {
    const char* what;
    std::string text;
    int blocks;
    ProfileEnd end;
    long long first_left_out, last_line;
    bool dialogue_alike;  // unchecked: the same blocks, and no failure
  } cases[] = {
      {"whole, LF", whole, 2, ProfileEnd::kWhole, 0, 9, true},
      {"whole, last line without line end", whole.substr(0, whole.size() - 1), 2,
       ProfileEnd::kWhole, 0, 9, true},
      {"last row shorter but ended", whole.substr(0, whole.size() - 5) + "\n", 2,
       ProfileEnd::kWhole, 0, 9, true},
      {"a short last block", two_and_a_bit + "\n", 2, ProfileEnd::kCutStep, 10, 10, true},
      {"a short last block, last line unended", two_and_a_bit, 2, ProfileEnd::kCutStep, 10, 10,
       true},
      {"last row cut inside its last field, still converting",
       whole.substr(0, whole.size() - 1 - (last.size() - 93)), 1, ProfileEnd::kCutStep, 7, 9,
       false},
      {"last row cut inside a field before, failing", whole.substr(0, whole.size() - 40), 1,
       ProfileEnd::kCutStep, 7, 9, false},
      {"one blank line", whole + "\n", 2, ProfileEnd::kBlankLines, 10, 10, false},
      {"blank lines with blanks and a CR", whole + "   \r\n\t\n\n  ", 2, ProfileEnd::kBlankLines,
       10, 13, false},
      {"blank lines inside a step", two_and_a_bit + "\n\n\n", 2, ProfileEnd::kCutStep, 10, 12,
       false},
      {"nothing after the header", header(3), 0, ProfileEnd::kWhole, 0, 3, true},
      {"a first step cut", header(3) + steps_text(1, 2), 0, ProfileEnd::kCutStep, 4, 5, true},
  };
  for (const Case& c : cases) {
    put_bytes(path, c.text);
    Pass p = read_all(path, true);
    EXPECT_EQ(p.blocks, c.blocks) << c.what;
    EXPECT_EQ(p.end, c.end) << c.what;
    if (c.end != ProfileEnd::kWhole) {
      EXPECT_EQ(p.first_left_out, c.first_left_out) << c.what;
    }
    EXPECT_EQ(p.last_line, c.last_line) << c.what;
    EXPECT_EQ(p.reader.have_step, c.blocks > 0) << c.what;
    if (c.blocks > 0) {
      EXPECT_EQ(p.reader.last_step.hour, c.blocks - 1) << c.what;
    }
    // Unchecked, as the dialogue reads: the same complete blocks.
    if (c.dialogue_alike) {
      EXPECT_EQ(read_all(path, false).blocks, c.blocks) << c.what;
    }
  }
}

TEST(ProfileReader, RowsOutOfPlace) {
  ScratchDir dir;
  std::string path = dir.file("p.txt");
  std::string rows = steps_text(2, 3);
  std::string wrong_hour = row_line({2008, 105, 0, 0, 1, 0.0}) + "\n" +
                           row_line({2008, 105, 7, 0, 2, 0.1}) + "\n" +
                           row_line({2008, 105, 0, 0, 3, 0.2}) + "\n";
  struct Case {
    const char* what;
    std::string text;
    int blocks;
    BlockMismatch m;
  } cases[] = {
      {"header counts one node too few", header(2) + rows, 1, {6, 2, 1, {}, 3, {2008, 105, 0, 0}}},
      {"header counts one node too many",
       header(4) + rows,
       0,
       {7, 4, 4, {2008, 105, 0, 0}, 1, {2008, 105, 1, 0}}},
      {"a row of another hour",
       header(3) + wrong_hour,
       0,
       {5, 3, 2, {2008, 105, 0, 0}, 2, {2008, 105, 7, 0}}},
  };
  for (const Case& c : cases) {
    put_bytes(path, c.text);
    Pass p = read_all(path, true);
    EXPECT_EQ(p.blocks, c.blocks) << c.what;
    ASSERT_EQ(p.end, ProfileEnd::kBlockMismatch) << c.what;
    const BlockMismatch& m = p.reader.mismatch;
    EXPECT_EQ(m.line, c.m.line) << c.what;
    EXPECT_EQ(m.node_count, c.m.node_count) << c.what;
    EXPECT_EQ(m.expected_node, c.m.expected_node) << c.what;
    EXPECT_EQ(m.found_node, c.m.found_node) << c.what;
    EXPECT_EQ(std::memcmp(&m.found, &c.m.found, sizeof m.found), 0) << c.what;
    if (c.m.expected_node > 1) {
      EXPECT_EQ(std::memcmp(&m.expected, &c.m.expected, sizeof m.expected), 0) << c.what;
    }
  }
}

// Whether a block's node depths are those of the block before, which lets
// the depth pass keep each target's pair: said only where every depth was
// taken by a text met before and every depth before it was kept, so a new
// text for the same value, a depth the full conversion takes (a tab before
// it: never kept) and a pass's first block all say no.
TEST(ProfileReader, DepthsAsBefore) {
  ScratchDir dir;
  std::string path = dir.file("p.txt");
  using Texts = std::vector<const char*>;
  const Texts plain{" 0.000", " 0.100", " 0.200"};
  const Texts no_zero{" 0.000", "  .100", " 0.200"};
  const Texts in_full{" 0.000", "\t0.100", " 0.200"};
  const Texts deeper{" 0.000", " 0.100", " 0.300"};
  const struct {
    const Texts* depths;
    bool as_before;
  } steps[] = {{&plain, false},   {&plain, true},    {&no_zero, false}, {&no_zero, true},
               {&in_full, false}, {&in_full, false}, {&plain, false},   {&plain, true},
               {&deeper, false},  {&deeper, true},   {&plain, false}};
  std::string text = header(3);
  int hour = 0;
  for (const auto& step : steps) {
    for (int i = 1; i <= 3; ++i) {
      std::string line = row_line({2008, 105, hour, 0, i, 0.0});
      line.replace(34, 6, (*step.depths)[static_cast<std::size_t>(i - 1)]);
      text += line + "\n";
    }
    ++hour;
  }
  put_bytes(path, text);
  for (bool checked : {true, false}) {
    ProfileReader reader;
    static ProfileBlock block;
    block = ProfileBlock{};
    start_profile_reader(&reader, kUnit, checked);
    open_channel(kUnit, path.data(), path.size(), "old", OpenUse::kSharedInput);
    for (int pass = 0; pass < 2; ++pass) {
      ProfileHeader h = read_profile_header(&reader);
      double before[4] = {};
      int k = 0;
      while (read_profile_block(&reader, h.node_count, &block)) {
        ASSERT_LT(k, 11);
        EXPECT_EQ(reader.depths_as_before, steps[k].as_before) << "step " << k << " pass " << pass;
        for (int i = 1; i <= 3; ++i) {
          if (reader.depths_as_before) {
            EXPECT_EQ(block.rows[i].depth, before[i]) << k;
          }
          before[i] = block.rows[i].depth;
        }
        EXPECT_DOUBLE_EQ(block.rows[2].depth, 0.1) << k;
        ++k;
      }
      EXPECT_EQ(k, 11);
      rewind_channel(kUnit);
    }
    close_channel(kUnit);
  }
}

// A waiting field takes the value its text gave at its row's last settling
// only when every byte of the text is the same: texts differing in their
// first or last byte, or read in full in between (a tab: the row does not
// wait), give their own values.
TEST(ProfileReader, SettledFieldsByTheirTexts) {
  ScratchDir dir;
  std::string path = dir.file("p.txt");
  const struct {
    const char* grtemp;  // columns 43-49
    const char* water;   // columns 52-61
    double grtemp_value, water_value;
  } steps[] = {
      {"271.500", "0.1250E+00", 271.5, 0.125},  {"271.500", "0.1250E+00", 271.5, 0.125},
      {"271.509", "0.1250E+01", 271.509, 1.25}, {"371.500", "0.2250E+00", 371.5, 0.225},
      {"271.500", "0.1250E+00", 271.5, 0.125},  {"\t271.5 ", "\t0.125    ", 271.5, 0.125},
      {"271.500", "0.1250E+00", 271.5, 0.125},  {"2.715E2", "0.1250E-00", 271.5, 0.125},
      {"271.500", "0.1250E+00", 271.5, 0.125},  {"271.500", "0.1250E+00", 271.5, 0.125},
  };
  std::string text = header(2);
  int hour = 0;
  for (const auto& step : steps) {
    for (int i = 1; i <= 2; ++i) {
      std::string line = row_line({2008, 105, hour, 0, i, 0.1 * (i - 1)});
      if (i == 2) {
        line.replace(42, 7, std::string(step.grtemp).substr(0, 7));
        line.replace(51, 10, std::string(step.water).substr(0, 10));
      }
      text += line + "\n";
    }
    ++hour;
  }
  put_bytes(path, text);
  ProfileReader reader;
  static ProfileBlock block;
  block = ProfileBlock{};
  start_profile_reader(&reader, kUnit, true);
  open_channel(kUnit, path.data(), path.size(), "old", OpenUse::kSharedInput);
  ProfileHeader h = read_profile_header(&reader);
  int k = 0;
  while (read_profile_block(&reader, h.node_count, &block)) {
    ASSERT_LT(k, 10);
    settle_profile_row(&block, 2);
    EXPECT_EQ(block.rows[2].grtemp, steps[k].grtemp_value) << "step " << k;
    EXPECT_EQ(block.rows[2].water, steps[k].water_value) << "step " << k;
    ++k;
  }
  EXPECT_EQ(k, 10);
  close_channel(kUnit);
}

// The text as a death test's pattern matches it literally.
std::string literally(const std::string& text) {
  std::string pattern;
  for (char ch : text) {
    if (std::strchr(".[]{}()\\*+?^$|", ch) != nullptr) pattern += '\\';
    pattern += ch;
  }
  return pattern;
}

// A field that fails names the reader's own file and the line just read,
// also when the line is a blank one with rows after it (checked: it was
// looked past, and its own line is named).
TEST(ProfileReaderDeathTest, FailuresNameTheReadersFileAndLine) {
  ScratchDir dir;
  std::string path = dir.file("p.txt");
  std::string bad = row_line({2008, 105, 1, 0, 2, 0.1});
  bad.replace(1, 4, "20x8");
  struct Case {
    std::string text;
    bool checked;
    int code;
    std::string note;
  } cases[] = {
      {header(3) + steps_text(1, 3) + row_line({2008, 105, 1, 0, 1, 0.0}) + "\n" + bad + "\n",
       false, 64, ", line 8, columns 2-5 (\"20x8\"): not an integer"},
      {header(3) + steps_text(1, 3) + "\n\n" + steps_text(1, 3), true, 24,
       ", line 7, columns 35-40 (\"      \"): no value"},
      {header(3) + steps_text(1, 3) + "\n", false, 24,
       ", line 7, columns 35-40 (\"      \"): no value"},
  };
  for (const Case& c : cases) {
    put_bytes(path, c.text);
    EXPECT_EXIT(read_all(path, c.checked), ::testing::ExitedWithCode(severe_exit_status(c.code)),
                // The file's own name: a death test on Windows runs in a
                // fresh process, with a scratch folder of its own.
                literally("p.txt" + c.note))
        << c.note;
  }
}

}  // namespace
