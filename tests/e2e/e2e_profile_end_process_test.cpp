// How the scripted form meets a profile that is not whole: a header whose
// node count does not match the file, and the ends of a run that was cut off
// (a short last step, a cut last row, blank lines at the end). The dialogue
// reads these files as it always has.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/e2e_support.h"

namespace {

const std::string EXAMPLE = read_file(EXAMPLES_DIR "/soil_profile.txt");

// The example's first n lines, each with its line end.
std::string first_lines(int n) { return text_lines(EXAMPLE, 1, n); }

class ProfileEnds : public ::testing::Test {
 protected:
  TempDir dir;
  // Every kind of output from one profile, in a folder of its own.
  struct Outputs {
    ChildResult text, csv;
    std::string folder;
  };
  Outputs outputs(const std::string& name, const std::string& profile) {
    Outputs o;
    o.folder = dir.file(name);
    std::filesystem::create_directory(o.folder);
    write_file(o.folder + "/p.txt", profile);
    o.text =
        run_child(program_argv({"--format", "text", "-d", "0.3,0.61", "--thaw", "thaw.csv",
                                "--active-layer", "active.csv", "--yearly", "yearly.csv", "p.txt"}),
                  StdinSource::null(), o.folder);
    o.csv = run_child(
        program_argv({"--format", "csv", "-d", "0.3,0.61", "--output", "all.csv", "p.txt"}),
        StdinSource::null(), o.folder);
    return o;
  }
  // The dialogue's depth series file at 0.3 m.
  std::string dialogue_series(const std::string& folder) {
    run_child(program_argv(), StdinSource::bytes("p.txt\n0.3\nd.txt\nn\n"), folder);
    std::string s = read_file(folder + "/d.txt");
    std::filesystem::remove(folder + "/d.txt");
    return s;
  }
};

TEST_F(ProfileEnds, CutOffEndsKeepEveryCompleteStep) {
  std::size_t line_963 = first_lines(962).size();
  struct Case {
    const char* what;
    std::string profile;
    int complete_lines;  // header and complete steps
    std::string warning;
    bool dialogue_alike;  // the dialogue drops the same lines
  } cases[] = {
      {"one blank line", EXAMPLE + "\n", 1731,
       "ends in blank lines: line 1732 is left out; the last complete time step is "
       "2008-04-16T23:00",
       true},
      {"blank lines of blanks", EXAMPLE + "   \r\n\r\n \t", 1731,
       "ends in blank lines: lines 1732-1734 are left out; the last complete time step is "
       "2008-04-16T23:00",
       true},
      {"cut inside a row", EXAMPLE.substr(0, 100020), 963,
       "ends inside a time step: lines 964-973 are left out; the last complete time step is "
       "2008-04-15T15:00",
       true},
      {"cut at a row's end", EXAMPLE.substr(0, 100000), 963,
       "ends inside a time step: lines 964-972 are left out; the last complete time step is "
       "2008-04-15T15:00",
       true},
      {"a step's last row cut in its last field, still a number", EXAMPLE.substr(0, line_963 + 93),
       939,
       "ends inside a time step: lines 940-963 are left out; the last complete time step is "
       "2008-04-15T14:00",
       false},
      {"a step's last row cut in its last field, no number", EXAMPLE.substr(0, line_963 + 95), 939,
       "ends inside a time step: lines 940-963 are left out; the last complete time step is "
       "2008-04-15T14:00",
       true},
  };
  Outputs whole = outputs("whole", first_lines(963));
  int n = 0;
  for (const Case& c : cases) {
    Outputs ref = outputs("ref" + std::to_string(n), first_lines(c.complete_lines));
    Outputs cut = outputs("cut" + std::to_string(n), c.profile);
    ++n;
    ASSERT_EQ(ref.text.status, 0) << c.what << ref.text.err;
    std::string warning =
        "depthseries: warning: " + shown_path(cut.folder + "/p.txt") + " " + c.warning + "\n";
    for (const ChildResult* r : {&cut.text, &cut.csv}) {
      EXPECT_EQ(r->status, 4) << c.what;
      EXPECT_EQ(r->err, warning) << c.what;
    }
    // Every output, from the complete steps alone.
    ASSERT_EQ(folder_names(cut.folder), folder_names(ref.folder)) << c.what;
    for (const std::string& name : folder_names(ref.folder)) {
      if (name == "p.txt") continue;
      EXPECT_EQ(read_file(cut.folder + "/" + name), read_file(ref.folder + "/" + name))
          << c.what << ": " << name;
    }
    // The depth series file holds what the dialogue writes for the file.
    if (c.dialogue_alike) {
      EXPECT_EQ(read_file(cut.folder + "/p_0.300m.txt"), dialogue_series(cut.folder)) << c.what;
    }
  }
  // The reference itself is a whole file: no word, status 0.
  EXPECT_EQ(whole.csv.status, 0);
  EXPECT_EQ(whole.csv.err, "");
}

TEST_F(ProfileEnds, HeaderNodeCountThatDoesNotMatch) {
  struct Case {
    std::string count;
    std::string message;
  } cases[] = {
      {"23",
       "line 27: node 24 of the step 2008-04-14T00:00 where node 1 of a new step was expected: "
       "does the header's node count (23) match the file?"},
      {"25",
       "line 28: node 1 of the step 2008-04-14T01:00 where node 25 of the step 2008-04-14T00:00 "
       "was expected: does the header's node count (25) match the file?"},
  };
  for (const Case& c : cases) {
    std::string profile = EXAMPLE;
    profile.replace(profile.find("   24 nodes"), 11, "   " + c.count + " nodes");
    std::string folder = dir.file("n" + c.count);
    std::filesystem::create_directory(folder);
    write_file(folder + "/p.txt", profile);
    std::string line = "depthseries: " + shown_path(folder + "/p.txt") + ", " + c.message + "\n";
    for (const char* format : {"csv", "netcdf"}) {
      // The Windows build has no NetCDF format.
      if (testing_another_build() && std::string(format) == "netcdf") continue;
      ChildResult r = run_child(program_argv({"--format", format, "-d", "0.3", "p.txt"}),
                                StdinSource::null(), folder);
      // A build without the NetCDF format refuses it before reading.
      if (r.err.find("format is not available") != std::string::npos) continue;
      EXPECT_EQ(r.status, 5) << c.count << format;
      EXPECT_EQ(r.err, line) << c.count << format;
      // Nothing under its final name, no temporary left behind.
      EXPECT_EQ(folder_names(folder), std::vector<std::string>{"p.txt"}) << c.count << format;
    }
    // The dialogue reads the file as it always has: blocks of the header's
    // count, whatever their rows.
    ChildResult d = run_child(program_argv(), StdinSource::bytes("p.txt\n0.3\nd.txt\nn\n"), folder);
    EXPECT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(d.err, "");
  }
}

}  // namespace
