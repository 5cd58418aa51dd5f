// How the real program connects what it is given by name: pipes and FIFOs in
// the one direction they are used, device names with an extension on Linux,
// and a profile file that several scripted runs read at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/e2e_support.h"

namespace {

class Connections : public ::testing::Test {
 protected:
  TempDir dir;
  std::string reference;  // the series at 0.5 m of p.txt, written to a plain file
  void SetUp() override {
    write_file(dir.file("p.txt"), long_profile(3000));
    ChildResult r = run_child({DEPTHSERIES_PATH, "-d", "0.5:ref.txt", "p.txt"}, StdinSource::null(),
                              dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    reference = read_file(dir.file("ref.txt"));
  }
  // A shell command line run in the folder, the program as $P.
  ChildResult shell(const std::string& script, const StdinSource& in = StdinSource::null()) {
    ChildOptions options;
    options.cwd = dir.path();
    options.timeout_seconds = 15;
    options.env.push_back(std::string("P=") + DEPTHSERIES_PATH);
    return run_child({"bash", "-c", script}, in, options);
  }
};

// Held at both ends, a pipe never ends: each of these hung before.
TEST_F(Connections, PipesByNameEndWithTheirInput) {
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  struct Case {
    const char* what;
    const char* script;
  } cases[] = {
      {"FIFO", "cat p.txt > fifo & exec \"$P\" -d 0.5:o.txt fifo"},
      {"process substitution", "exec \"$P\" -d 0.5:o.txt <(cat p.txt)"},
      {"/dev/stdin", "cat p.txt | \"$P\" -d 0.5:o.txt /dev/stdin"},
      {"/dev/fd/3", "exec \"$P\" -d 0.5:o.txt /dev/fd/3 3< <(cat p.txt)"},
  };
  for (const Case& c : cases) {
    std::remove(dir.file("o.txt").c_str());
    ChildResult r = shell(c.script);
    EXPECT_FALSE(r.timed_out) << c.what;
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_TRUE(read_file(dir.file("o.txt")) == reference) << c.what;
  }
}

TEST_F(Connections, DepthSeriesOnAPipeSeesItsReaderGo) {
  // The reader stops after three lines: the program gets a broken pipe, a
  // write error that ends the run (every other file closed first), instead of
  // filling the pipe for ever.
  ChildResult r =
      shell("\"$P\" -d 0.5:/dev/stdout p.txt 2>/dev/null | head -3; echo \"${PIPESTATUS[0]}\"");
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, series_header("        15") + "38\n");
}

TEST_F(Connections, DialogueReadsAndWritesFifos) {
  ASSERT_EQ(mkfifo(dir.file("in").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(dir.file("out").c_str(), 0600), 0);
  ChildResult r =
      shell("cat p.txt > in & cat out > o.txt & \"$P\" > screen.txt; s=$?; wait; exit $s",
            StdinSource::bytes("in\n0.5\nout\nn\n"));
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.file("screen.txt")), screen_start() + screen_depth());
  EXPECT_TRUE(read_file(dir.file("o.txt")) == reference);
}

// A pipe has no start to go back to: the second depth cannot be had.
TEST_F(Connections, PipeProfileCannotBeRewound) {
  ASSERT_EQ(mkfifo(dir.file("in").c_str(), 0600), 0);
  ChildResult r = shell("cat p.txt > in & \"$P\"; s=$?; wait; exit $s",
                        StdinSource::bytes("in\n0.5\no.txt\ny\n0.5\nsecond.txt\nn\n"));
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 20);
  EXPECT_EQ(r.err.substr(0, r.err.find("\n  #") + 1),
            "depthseries: Illegal seek\n"
            "depthseries: severe (20): REWIND error, unit 5, file " +
                dir.path() + "/in\n");
  EXPECT_TRUE(read_file(dir.file("o.txt")) == reference);
  EXPECT_FALSE(file_exists(dir.file("second.txt")));
}

// On Linux only CON takes an extension; the other device names with one are
// ordinary files, and the bare names stay devices.
TEST_F(Connections, DeviceNamesWithAnExtensionAreFilesButCon) {
  const std::vector<std::string> files = {"nul.txt",  "aux.txt",  "COM1.csv", "prn.txt",
                                          "Lpt1.dat", "line.txt", "com4.x"};
  std::vector<std::string> argv = {DEPTHSERIES_PATH};
  for (const std::string& f : files) {
    argv.push_back("-d");
    argv.push_back("0.5:" + f);
  }
  for (const char* device : {"Con.txt", "NUL", "nul"}) {
    argv.push_back("-d");
    argv.push_back(std::string("0.5:") + device);
  }
  argv.push_back("p.txt");
  ChildResult r = run_child(argv, StdinSource::null(), dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  for (const std::string& f : files) EXPECT_TRUE(read_file(dir.file(f)) == reference) << f;
  EXPECT_TRUE(r.out == reference);
  for (const char* device : {"Con.txt", "NUL", "nul"}) EXPECT_FALSE(file_exists(dir.file(device)));
}

// A scripted run reads the profile under a shared lock: a second scripted run
// reads it too, while a dialogue (which holds its profile for writing) is
// still kept out. The first run is held in the middle of its pass by a
// depth series FIFO whose small buffer nobody reads yet.
TEST_F(Connections, ScriptedRunsShareTheProfile) {
  std::string fifo = dir.file("series");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int rd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(rd, 0);
  ASSERT_GT(fcntl(rd, F_SETPIPE_SZ, 4096), 0);

  ChildOptions options;
  options.cwd = dir.path();
  LiveChild first({DEPTHSERIES_PATH, "-d", "0.5:series", "p.txt"}, options);
  int queued = 0;
  for (int waited = 0; waited < 20000 && queued < 4000; waited += 10) {
    usleep(10000);
    ASSERT_EQ(ioctl(rd, FIONREAD, &queued), 0);
  }
  ASSERT_GE(queued, 4000) << "the first run never filled the pipe";

  ChildResult second = run_child({DEPTHSERIES_PATH, "-d", "0.5:second.txt", "p.txt"},
                                 StdinSource::null(), dir.path());
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(read_file(dir.file("second.txt")) == reference);

  ChildResult writer =
      run_child({DEPTHSERIES_PATH}, StdinSource::bytes("p.txt\n0.5\nd.txt\nn\n"), dir.path());
  EXPECT_EQ(writer.status, 30);
  EXPECT_EQ(writer.err.substr(0, writer.err.find("\n  #")),
            "depthseries: Resource temporarily unavailable\n"
            "depthseries: severe (30): open failure, unit 5, file " +
                dir.path() + "/p.txt");

  std::string series;
  char buf[65536];
  for (;;) {
    pollfd p{rd, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 20000), 0) << "the first run stopped writing";
    ssize_t got = read(rd, buf, sizeof buf);
    if (got == 0) break;
    if (got < 0) continue;
    series.append(buf, static_cast<std::size_t>(got));
  }
  close(rd);
  ChildResult r = first.finish();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(series == reference);
}

}  // namespace
