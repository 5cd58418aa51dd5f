// Time steps that do not run forward: a model restarted from a checkpoint
// appends steps that go back in time, or repeats one. The scripted form ends
// the run before any output sees such a step; the dialogue reads the file as
// it always has. The documented recipe cuts such a file down to its last
// pass.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/e2e_support.h"

namespace {

const std::string EXAMPLE = read_file(EXAMPLES_DIR "/soil_profile.txt");
constexpr int kNodes = 24;

// Lines first..last of the example (1-based, inclusive), each with its end.
std::string lines(int first, int last) { return text_lines(EXAMPLE, first, last); }

// The first line of step s (0-based): three header lines, then 24 rows a step.
int step_line(int s) { return 4 + kNodes * s; }
// Steps first..last of the example.
std::string steps(int first, int last) { return lines(step_line(first), step_line(last + 1) - 1); }
const std::string HEADER = lines(1, 3);

class StepOrder : public ::testing::Test {
 protected:
  TempDir dir;
  std::string folder(const std::string& name, const std::string& profile) {
    std::string f = dir.file(name);
    std::filesystem::create_directory(f);
    write_file(f + "/p.txt", profile);
    return f;
  }
};

// The example has 72 hourly steps from 2008-04-14T00:00. A restart from
// step 30 after step 39 goes back in time; step 39 written twice repeats it.
TEST_F(StepOrder, AStepNotAfterTheStepBeforeEndsTheRun) {
  struct Case {
    const char* what;
    std::string profile;
    std::string message;
  } const cases[] = {
      {"restarted", HEADER + steps(0, 39) + steps(30, 71),
       "line 964: the step 2008-04-15T06:00 goes back in time from the step 2008-04-15T15:00 of "
       "line 940: time must run forward from step to step (a restarted run appended to the "
       "file?)"},
      {"repeated", HEADER + steps(0, 39) + steps(39, 71),
       "line 964: the step 2008-04-15T15:00 repeats the time of the step 2008-04-15T15:00 of "
       "line 940: time must run forward from step to step (a restarted run appended to the "
       "file?)"},
  };
  // The depth series files hold the records of the steps before it, as the
  // steps in order alone give them.
  std::string in_order = folder("in_order", HEADER + steps(0, 39));
  ChildResult ref =
      run_child(program_argv({"-d", "0.3,0.61", "p.txt"}), StdinSource::null(), in_order);
  ASSERT_EQ(ref.status, 0) << ref.err;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::vector<std::string>> runs = {
        {"-d", "0.3,0.61", "p.txt"},
        {"--format", "csv", "-d", "0.3", "--thaw", "thaw.csv", "--yearly", "yearly.csv", "p.txt"},
        {"--format", "netcdf", "-d", "0.3", "p.txt"},
        {"--nodes", "--active-layer", "active.csv", "--plot", "section:s.png", "p.txt"},
    };
    for (const auto& args : runs) {
      SCOPED_TRACE(args[1]);
      std::string f = folder("case" + std::to_string(n++), c.profile);
      ChildResult r = run_child(program_argv(args), StdinSource::null(), f);
      // A build without NetCDF or pictures refuses them before reading.
      if (r.status == 3 && r.err.find("not available") != std::string::npos) continue;
      EXPECT_EQ(r.status, 6);
      EXPECT_EQ(r.err, "depthseries: " + shown_path(f + "/p.txt") + ", " + c.message + "\n");
      if (args[0] == "-d") {
        EXPECT_EQ(folder_names(f),
                  (std::vector<std::string>{"p.txt", "p_0.300m.txt", "p_0.610m.txt"}));
        for (const char* name : {"/p_0.300m.txt", "/p_0.610m.txt"})
          EXPECT_EQ(read_file(f + name), read_file(in_order + name)) << name;
      } else {
        // No whole file under its name, no temporary left behind.
        EXPECT_EQ(folder_names(f), std::vector<std::string>{"p.txt"});
      }
    }
    // The dialogue reads every step as it comes, as it always has.
    std::string f = folder("dialogue" + std::to_string(n++), c.profile);
    ChildResult d = run_child(program_argv(), StdinSource::bytes("p.txt\n0.3\nd.txt\nn\n"), f);
    EXPECT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(d.err, "");
  }
}

// The recipe the manual gives: keep the header, then read the rows from the
// end and keep a step only when it is earlier than every step kept after it
// (a block ends at its node 1, read backwards). A run restarted from step 30
// that wrote the same values again gives back the file without the restart.
TEST_F(StepOrder, RecipeCutsARestartedRunToItsLastPass) {
  if (testing_another_build()) GTEST_SKIP() << "the recipe is for POSIX tools";
  const char* recipe =
      "{ head -n 3 run.txt; tail -n +4 run.txt | tac | awk '\n"
      "  { t = (($1 * 1000 + $2) * 100 + $3) * 100 + $4 }\n"
      "  NR == 1 || t < low { low = t; open = 1 }\n"
      "  open && t == low { print; open = ($5 != 1); next }\n"
      "  { open = 0 }' | tac; } > last_pass.txt";
  struct Case {
    const char* what;
    std::string profile, last_pass;
  } const cases[] = {
      {"restarted", HEADER + steps(0, 39) + steps(30, 71), EXAMPLE},
      {"repeated last step", HEADER + steps(0, 39) + steps(39, 71), EXAMPLE},
      {"restarted twice", HEADER + steps(0, 20) + steps(10, 50) + steps(45, 71), EXAMPLE},
      {"in order", EXAMPLE, EXAMPLE},
      {"restart that ends earlier", HEADER + steps(0, 50) + steps(30, 40), HEADER + steps(0, 40)},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string f = folder("recipe" + std::to_string(n++), c.profile);
    std::filesystem::rename(f + "/p.txt", f + "/run.txt");
    ChildResult cut = run_child({"/bin/sh", "-c", recipe}, StdinSource::null(), f);
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(read_file(f + "/last_pass.txt"), c.last_pass);
    ChildResult r = run_child(program_argv({"-d", "0.3", "last_pass.txt"}), StdinSource::null(), f);
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

}  // namespace
