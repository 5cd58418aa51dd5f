// The app library in-process: output names, the export options' usage
// errors as values, and an output's problem as a value.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/export_arguments.h"
#include "app/output/made_name.h"
#include "app/output/output_commit.h"
#include "app/plot/pictures_pass.h"
#include "recordio/platform/platform.h"

namespace depthseries {
namespace {

TEST(OutputNames, BaseNameAndMadeName) {
  EXPECT_STREQ(output_base_name("runs/a/soil.txt"), "soil.txt");
  EXPECT_STREQ(output_base_name("soil.txt"), "soil.txt");
  EXPECT_STREQ(output_base_name("runs/"), "");
#ifdef _WIN32
  EXPECT_STREQ(output_base_name("C:runs\\a/soil.txt"), "soil.txt");
  EXPECT_STREQ(output_base_name("C:soil.txt"), "soil.txt");
#else
  // A backslash is part of a POSIX file name.
  EXPECT_STREQ(output_base_name("runs\\soil.txt"), "runs\\soil.txt");
#endif
  struct Case {
    const char* profile;
    const char* dir;
    const char* suffix;
    const char* made;
  } const cases[] = {
      {"runs/soil_profile.txt", nullptr, ".csv", "soil_profile.csv"},
      {"soil_profile.txt", "out", "_0.500m.txt", "out/soil_profile_0.500m.txt"},
      {"soil_profile.txt", "out/", ".nc", "out/soil_profile.nc"},
      {".hidden", nullptr, ".csv", ".hidden.csv"},  // a leading dot is no extension
      {"a.b.c", nullptr, ".nc", "a.b.nc"},
  };
  for (const Case& c : cases) {
    char out[64];
    ASSERT_TRUE(made_output_name(out, sizeof out, c.profile, c.dir, c.suffix)) << c.profile;
    EXPECT_STREQ(out, c.made) << c.profile;
  }
  char small[8];
  EXPECT_FALSE(made_output_name(small, sizeof small, "soil_profile.txt", nullptr, ".csv"));
}

// Each combination the command line refuses comes back as a text and the
// argument it names; nothing is printed and nothing ends.
TEST(ExportOptions, UsageErrorsAreValues) {
  const double one[] = {0.5}, twice[] = {0.5, 0.5};
  struct Case {
    ExportFormat format;
    bool nodes;
    const char* output;
    const double* depths;
    int count;
    const char* error;  // nullptr: accepted
    const char* arg;
  } const cases[] = {
      {ExportFormat::kText, false, nullptr, one, 1, nullptr, nullptr},
      {ExportFormat::kText, false, "x.csv", one, 1,
       "--output needs --format csv or --format netcdf", nullptr},
      {ExportFormat::kCsv, false, nullptr, twice, 2, "depth given twice", nullptr},
      {ExportFormat::kCsv, false, "", one, 1, "empty file name for --output", ""},
      {ExportFormat::kCsv, false, "-", one, 1, nullptr, nullptr},
      {ExportFormat::kCsv, false, "soil.txt", one, 1,
       "the output would overwrite the profile file:", "soil.txt"},
      {ExportFormat::kCsv, true, nullptr, nullptr, 0, nullptr, nullptr},  // format given: csv
      {ExportFormat::kText, true, nullptr, one, 1, "--nodes writes every node and takes no --depth",
       nullptr},
  };
  for (const Case& c : cases) {
    ExportOptions o;
    o.format = c.format;
    o.format_given = c.format != ExportFormat::kText;
    o.nodes = c.nodes;
    o.output = c.output;
    UsageError e = settle_export_options(&o, "soil.txt", nullptr, c.depths, c.count);
    const char* error = e.what;
    const char* arg = e.arg;
    if (c.nodes && c.format == ExportFormat::kCsv) {
      EXPECT_STREQ(error, "--nodes writes the NetCDF format only (--format netcdf)");
      continue;
    }
    if (c.error == nullptr) {
      EXPECT_EQ(error, nullptr) << error;
      continue;
    }
    ASSERT_NE(error, nullptr) << c.error;
    EXPECT_STREQ(error, c.error);
    if (c.arg) {
      EXPECT_STREQ(arg, c.arg) << c.error;
    }
  }
  ExportOptions o;
  o.format = ExportFormat::kCsv;
  ASSERT_FALSE(settle_export_options(&o, "runs/soil.txt", "out", one, 1));
  EXPECT_STREQ(o.path, "out/soil.csv");
}

// The command line gives back the settled run or what is wrong with it;
// printing and the exit status belong to run_command_line alone.
TEST(CommandLine, ParsingReturnsTheRunOrTheUsageError) {
  struct Case {
    std::vector<std::string> args;
    CommandLine::Action action;
    const char* what;  // the usage error's text, for kUsageError
  } const cases[] = {
      {{"-d", "0.5", "soil.txt"}, CommandLine::Action::kRun, nullptr},
      {{"--help"}, CommandLine::Action::kHelp, nullptr},
      {{"-V"}, CommandLine::Action::kVersion, nullptr},
      {{"soil.txt"}, CommandLine::Action::kUsageError, "no depth given (use --depth)"},
      {{"-d", "0.5"}, CommandLine::Action::kUsageError, "no profile file given"},
      {{"-d", "x", "soil.txt"}, CommandLine::Action::kUsageError, "not a depth:"},
      {{"--bogus", "soil.txt"}, CommandLine::Action::kUsageError, "unknown option"},
      {{"-d", "0.5", "--thaw", "t.csv", "--thaw", "u.csv", "soil.txt"},
       CommandLine::Action::kUsageError,
       "option given twice:"},
      {{"-d", "0.5", "--yearly", "soil.txt", "soil.txt"},
       CommandLine::Action::kUsageError,
       "an output would overwrite the profile file:"},
      {{"-d", "0.5:a.txt", "-d", "1:a.txt", "soil.txt"},
       CommandLine::Action::kUsageError,
       "two outputs write the same file:"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words{"depthseries"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    static ScriptedRun run;
    run = ScriptedRun{};
    CommandLine got = parse_command_line(static_cast<int>(argv.size()), argv.data(), &run);
    EXPECT_EQ(got.action, c.action) << words[1];
    if (c.what) {
      EXPECT_STREQ(got.error.what, c.what) << words[1];
    }
  }
  static ScriptedRun run;
  run = ScriptedRun{};
  std::string a[] = {"depthseries", "-o", "out", "-d", "0.5,2", "runs/soil.txt"};
  char* argv[] = {a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(), a[5].data()};
  ASSERT_EQ(parse_command_line(6, argv, &run).action, CommandLine::Action::kRun);
  ASSERT_EQ(run.depth_count, 2);
  EXPECT_STREQ(run.depths[0].name, "out/soil_0.500m.txt");
  EXPECT_STREQ(run.depths[1].name, "out/soil_2.000m.txt");
  EXPECT_TRUE(run.series_files);
}

// A picture that cannot be written is the output's problem, handed back to
// the pass: a refused open in the user's words, with the picture's unit and
// name and the system's code. One that can is made under a temporary name,
// which goes with the output that was never committed.
TEST(OutputProblems, PictureThatCannotBeWritten) {
  PictureRequests requests{};
  requests.count = 1;
  requests.items[0].kind = PictureKind::kSection;
  requests.items[0].format = PictureFormat::kPng;
  std::strcpy(requests.items[0].name, "no/such/folder/section.png");
  const double depths[] = {0.5};
  OutputCommit commit;
  PicturesOutput pictures(requests, "soil.txt", depths, 1, &commit);
  OutputProblem p = pictures.open();
  ASSERT_TRUE(p);
  EXPECT_EQ(p.condition, kCondFileNotFound);
  EXPECT_TRUE(p.refused_open);
  EXPECT_EQ(p.unit, kFirstPictureUnit);
  EXPECT_STREQ(p.name, "no/such/folder/section.png");

  std::strcpy(requests.items[0].name, "writable_section.png");
  {
    PicturesOutput fine(requests, "soil.txt", depths, 1, &commit);
    EXPECT_FALSE(fine.open());
  }
  EXPECT_EQ(platform_path_kind("writable_section.png"), PathKind::kMissing);
}

}  // namespace
}  // namespace depthseries
