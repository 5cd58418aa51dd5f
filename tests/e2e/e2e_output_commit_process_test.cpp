// One commit at the end: every whole output file (CSV, NetCDF, product CSVs,
// pictures) is written under a temporary name and put in place only once the
// last output has finished. A write error in any of them (a file-size limit),
// a later output that cannot be made (too few descriptors), or a run killed
// outright leaves every earlier file as it was; the leftover of a killed run
// goes with the next run that writes the same file. The interrupts at random
// moments are output_attack.py's (a ctest of its own).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/e2e_support.h"

namespace {

bool available(const std::string& dir, const std::string& args) {
  ChildResult r = shell_line(dir, "$D " + args + " nothing.txt");
  return r.err.find("not available") == std::string::npos;
}

class OutputCommit : public ::testing::Test {
 protected:
  std::unique_ptr<TempDir> folder = std::make_unique<TempDir>();
  void SetUp() override {
    if (testing_another_build()) GTEST_SKIP() << "POSIX limits, signals and a shell";
    fresh();
  }
  // A folder of its own for each case.
  void fresh() {
    folder = std::make_unique<TempDir>();
    write_file(folder->file("p.txt"), long_profile(20000));
  }
  // Every final name holds OLD before the run.
  void plant(const std::vector<std::string>& names) {
    for (const std::string& n : names) write_file(folder->file(n), "OLD\n");
  }
  // Every final name still holds OLD, and nothing else is left beside them.
  void expect_kept(const std::vector<std::string>& names, const std::string& what) {
    for (const std::string& n : names)
      EXPECT_EQ(read_file(folder->file(n)), "OLD\n") << what << ": " << n;
    std::vector<std::string> expected = names;
    expected.push_back("p.txt");
    std::vector<std::string> found = folder_names(folder->path());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << what;
  }
};

struct Kind {
  const char* args;
  std::vector<std::string> names;
};

// Every output kind against a file-size limit: the run ends with the write
// error, never 0 over a cut file, and no earlier file is replaced.
TEST_F(OutputCommit, WriteErrorsKeepEveryEarlierFile) {
  const Kind kinds[] = {
      {"--format csv -d 0.5 --output x.csv", {"x.csv"}},
      {"--format gtnp -d 0.5 --output x.csv", {"x.csv"}},
      {"--format netcdf -d 0.5 --output x.nc", {"x.nc"}},
      {"--thaw th.csv", {"th.csv"}},
      {"--plot section:s.png", {"s.png"}},
      {"--plot section:s.svg", {"s.svg"}},
      {"--plot section:s.pdf", {"s.pdf"}},
      // The first file fits, the second does not: neither is put in place.
      {"-d 0.5 --yearly y.csv --thaw th.csv", {"y.csv", "th.csv"}},
  };
  for (const Kind& k : kinds) {
    if (!available(folder->path(), k.args)) continue;
    fresh();
    plant(k.names);
    ChildResult r = shell_line(folder->path(), std::string("ulimit -f 1; $D ") + k.args + " p.txt");
    EXPECT_EQ(low_byte(r.status), 38) << k.args << "\n" << r.err;
    // The NetCDF library words it in its own terms.
    if (k.names[0] != "x.nc") {
      EXPECT_NE(r.err.find("File too large"), std::string::npos) << k.args << "\n" << r.err;
    }
    expect_kept(k.names, k.args);
  }
}

// A later output that cannot be made (no descriptor left for the picture's
// library) ends the run before anything is put in place: the CSV or NetCDF
// file written first keeps its earlier content.
TEST_F(OutputCommit, FailingLaterOutputKeepsTheEarlierFiles) {
#ifdef UNDER_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizer's runtime needs descriptors of its own under the limit";
#endif
  const Kind kinds[] = {
      {"--format csv -d 0.5 --output x.csv --thaw th.csv --plot section:s.png",
       {"x.csv", "th.csv", "s.png"}},
      {"--format netcdf -d 0.5 --output x.nc --plot section:s.png", {"x.nc", "s.png"}},
  };
  for (const Kind& k : kinds) {
    if (!available(folder->path(), k.args)) continue;
    fresh();
    plant(k.names);
    ChildResult r = shell_line(folder->path(), std::string("ulimit -n 7; $D ") + k.args + " p.txt");
    EXPECT_NE(low_byte(r.status), 0) << k.args << "\n" << r.err;
    EXPECT_NE(low_byte(r.status), 3) << k.args << "\n" << r.err;
    expect_kept(k.names, k.args);
  }
}

// kill -9 leaves the temporaries, named after their final names; the next
// run that writes the same files removes them, and its own are put in place.
TEST_F(OutputCommit, KilledRunsLeftoversGoWithTheNextRun) {
  write_file(folder->file("big.txt"), long_profile(400000));
  plant({"x.csv", "th.csv"});
  // Another output's leftover-like name, and a name that only looks alike.
  write_file(folder->file(".other.csv.depthseries-abcdefghijkl.tmp"), "x");
  write_file(folder->file(".x.csv.depthseries-short.tmp"), "x");
  ChildOptions o;
  o.cwd = folder->path();
  LiveChild child(program_argv({"--format", "csv", "-d", "0.5", "--output", "x.csv", "--thaw",
                                "th.csv", "big.txt"}),
                  o);
  // Killed once its temporaries have grown past their first buffer.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::vector<std::string> temporaries;
  while (std::chrono::steady_clock::now() < deadline) {
    temporaries.clear();
    for (const std::string& n : folder_names(folder->path()))
      if (n.find(".depthseries-") != std::string::npos && n.size() == n.find(".depthseries-") + 29)
        temporaries.push_back(n);
    struct stat st;
    bool grown = false;
    for (const std::string& t : temporaries)
      grown = grown || (t.rfind(".th.csv.", 0) == 0 && stat(folder->file(t).c_str(), &st) == 0 &&
                        st.st_size > 0);
    if (temporaries.size() == 3 && grown) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  child.send_signal(SIGKILL);
  child.finish();
  // The two of the run and the other output's.
  ASSERT_EQ(temporaries.size(), 3u);
  EXPECT_EQ(read_file(folder->file("x.csv")), "OLD\n");
  EXPECT_EQ(read_file(folder->file("th.csv")), "OLD\n");
  ChildResult r =
      shell_line(folder->path(), "$D --format csv -d 0.5 --output x.csv --thaw th.csv p.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> found = folder_names(folder->path());
  std::vector<std::string> expected = {".other.csv.depthseries-abcdefghijkl.tmp",
                                       ".x.csv.depthseries-short.tmp",
                                       "big.txt",
                                       "p.txt",
                                       "th.csv",
                                       "x.csv"};
  EXPECT_EQ(found, expected);
  EXPECT_EQ(read_file(folder->file("x.csv")).rfind("time,depth_m,", 0), 0u);
}

// A link named as an output is followed: the file it stands for gets the
// output, the link stays; a temporary is made beside that file.
TEST_F(OutputCommit, LinkedOutputReplacesTheFileItStandsFor) {
  ASSERT_EQ(mkdir(folder->file("real").c_str(), 0777), 0);
  write_file(folder->file("real/x.csv"), "OLD\n");
  ASSERT_EQ(symlink("real/x.csv", folder->file("x.csv").c_str()), 0);
  ChildResult r = shell_line(folder->path(), "$D --format csv -d 0.5 --output x.csv p.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat st;
  ASSERT_EQ(lstat(folder->file("x.csv").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(folder->file("real/x.csv")).rfind("time,depth_m,", 0), 0u);
  EXPECT_EQ(folder_names(folder->file("real")), std::vector<std::string>{"x.csv"});
}

}  // namespace
