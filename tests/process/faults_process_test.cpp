// The real program against faults of its surroundings: a full device, a
// folder where a file should be, no descriptors left, a profile file cut
// short by another process in the middle of a pass, an output folder removed
// under it, and standard input ending at each answer. Whatever happens, the
// files keep every record written and the run ends with its condition.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/e2e_support.h"

namespace {

const std::string RECORD_05 =
    " 2008   45    6   30   SM     0.500  284.000  0.4000E+00  0.5000E-01  0.4500E+00  0.3000E-04  "
    " B\r\n";

// The console output up to and including the prompt of answer k (0: profile
// name, 1: depth, 2: output file name, 3: more depths).
std::string screen_up_to(int k) {
  const std::string prompts[] = {
      " Enter the name of the input file ", " Enter the target depth in meters ",
      " Enter the name of the output file ", " Do you want to pick any more target depths? "};
  if (k == 0) return prompts[0];
  std::string s = screen_start() + "  \r\n" + prompts[1];
  for (int i = 2; i <= k; ++i) s += "  \r\n" + prompts[i];
  return s;
}

// The diagnostic lines before the call-stack listing.
std::string diagnostic_lines(const std::string& err) {
  std::size_t listing = err.find("\n  #");
  return listing == std::string::npos ? err : err.substr(0, listing + 1);
}

std::string real_path(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

class Faults : public ::testing::Test {
 protected:
  TempDir dir;
  std::string profile = profile_text(3, 15, example_rows());
  void SetUp() override { write_file(dir.file("p.txt"), profile); }
  ChildResult run(const std::string& answers, const ChildOptions& extra = ChildOptions()) {
    ChildOptions options = extra;
    options.cwd = dir.path();
    return run_child(program_argv(), StdinSource::bytes(answers), options);
  }
};

TEST_F(Faults, FullDeviceIsAWriteError) {
  // The depth series file on the full device: its first record is refused.
  ChildResult r = run("p.txt\n0.5\n/dev/full\nn\n");
  EXPECT_EQ(r.status, 38);
  EXPECT_EQ(diagnostic_lines(r.err),
            "depthseries: No space left on device\n"
            "depthseries: severe (38): error during write, unit 6, file /dev/full\n");
  EXPECT_EQ(r.out, screen_up_to(2));
  EXPECT_EQ(read_file(dir.file("p.txt")), profile);

  // Standard output on the full device: the first prompt is refused.
  ChildOptions options;
  options.stdout_path = "/dev/full";
  r = run("p.txt\n0.5\nd.txt\nn\n", options);
  EXPECT_EQ(r.status, 38);
  EXPECT_EQ(diagnostic_lines(r.err),
            "depthseries: No space left on device\n"
            "depthseries: severe (38): error during write, unit -1, file CONOUT$\n");
  EXPECT_FALSE(file_exists(dir.file("d.txt")));
}

TEST_F(Faults, FolderIsNeverConnected) {
  ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
  std::string folder = real_path(dir.file("folder"));
  ChildResult r = run(folder + "\n");
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(
      diagnostic_lines(r.err),
      "depthseries: severe (9): permission to access file denied, unit 5, file " + folder + "\n");
  EXPECT_EQ(r.out, screen_up_to(0));

  r = run("p.txt\n0.5\n" + folder + "\nn\n");
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(
      diagnostic_lines(r.err),
      "depthseries: severe (9): permission to access file denied, unit 6, file " + folder + "\n");
  EXPECT_EQ(read_file(dir.file("p.txt")), profile);
}

TEST_F(Faults, NoDescriptorLeftIsAnOpenFailure) {
  // One descriptor besides 0, 1 and 2 (the loader needs it to start the
  // program): the profile file takes it, the depth series file finds none.
  ChildOptions options;
  options.max_open_files = 4;
  ChildResult r = run("p.txt\n0.5\nd.txt\nn\n", options);
  EXPECT_EQ(r.status, 30);
  // A condition of its own: no platform error line.
  EXPECT_EQ(diagnostic_lines(r.err), "depthseries: severe (30): open failure, unit 6, file " +
                                         real_path(dir.path()) + "/d.txt\n");
  EXPECT_EQ(r.out, screen_up_to(2));
  EXPECT_FALSE(file_exists(dir.file("d.txt")));
  EXPECT_EQ(read_file(dir.file("p.txt")), profile);
}

// Another process cuts the profile file short while a pass is under way. The
// pass is held in the middle by a depth series file that is a named pipe with
// a small buffer that nobody reads yet; the cut falls well past everything the
// program has read so far, inside a block.
TEST_F(Faults, ProfileCutShortDuringAPassEndsThePassAtTheNewEnd) {
  std::vector<RowText> example = example_rows();
  std::vector<RowText> rows;
  const int BLOCKS = 5000;
  for (int b = 0; b < BLOCKS; ++b) {
    rows.push_back(example[1]);
    rows.push_back(example[2]);
  }
  profile = profile_text(2, 15, rows);
  write_file(dir.file("p.txt"), profile);
  const std::size_t head = profile_text(2, 15, {}).size();
  const std::size_t row = row_line(example[1]).size() + 2;
  const int KEPT_BLOCKS = 2000;

  std::string fifo = dir.file("series");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int rd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(rd, 0);
  ASSERT_GT(fcntl(rd, F_SETPIPE_SZ, 4096), 0);
  const int capacity = fcntl(rd, F_GETPIPE_SZ);

  ChildOptions options;
  options.cwd = dir.path();
  LiveChild child(program_argv(), options);
  child.write_input("p.txt\n0.5\nseries\nn\n");
  child.close_input();

  // The pass stops in a write once the pipe is full.
  int queued = 0;
  for (int waited = 0; waited < 20000 && queued < capacity - 100; waited += 10) {
    usleep(10000);
    ASSERT_EQ(ioctl(rd, FIONREAD, &queued), 0);
  }
  ASSERT_GE(queued, capacity - 100) << "the pass never filled the pipe";
  ASSERT_EQ(
      truncate(dir.file("p.txt").c_str(), static_cast<off_t>(head + KEPT_BLOCKS * 2 * row + row)),
      0);

  std::string series;
  char buf[65536];
  for (;;) {
    pollfd p{rd, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 20000), 0) << "the program stopped writing";
    ssize_t got = read(rd, buf, sizeof buf);
    if (got == 0) break;  // the program has ended and closed the pipe
    if (got < 0) {
      ASSERT_EQ(errno, EAGAIN);
      continue;
    }
    series.append(buf, static_cast<std::size_t>(got));
  }
  close(rd);
  ChildResult r = child.finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, screen_start() + screen_depth());
  std::string want = series_header("        15");
  for (int b = 0; b < KEPT_BLOCKS; ++b) want += RECORD_05;
  EXPECT_EQ(series.size(), want.size());
  EXPECT_TRUE(series == want) << "the records of the complete blocks differ";
}

TEST_F(Faults, OutputFolderRemovedBeforeTheConnection) {
  ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
  std::string name = real_path(dir.file("out")) + "/d.txt";
  ChildOptions options;
  options.cwd = dir.path();
  LiveChild child(program_argv(), options);
  child.write_input("p.txt\n0.5\n");
  ASSERT_TRUE(child.wait_for_output(" Enter the name of the output file "));
  ASSERT_EQ(rmdir(dir.file("out").c_str()), 0);
  child.write_input("out/d.txt\nn\n");
  ChildResult r = child.finish();
  EXPECT_EQ(r.status, 29);
  EXPECT_EQ(diagnostic_lines(r.err),
            "depthseries: severe (29): file not found, unit 6, file " + name + "\n");
  EXPECT_EQ(read_file(dir.file("p.txt")), profile);
}

TEST_F(Faults, CurrentFolderRemovedBeforeTheConnection) {
  // The profile file is held open; the folder around it goes. The relative
  // output name can then not be made absolute, and is shown as typed.
  TempDir work;
  ASSERT_EQ(rename(dir.file("p.txt").c_str(), work.file("p.txt").c_str()), 0);
  ChildOptions options;
  options.cwd = work.path();
  LiveChild child(program_argv(), options);
  child.write_input("p.txt\n0.5\n");
  ASSERT_TRUE(child.wait_for_output(" Enter the name of the output file "));
  ASSERT_EQ(unlink(work.file("p.txt").c_str()), 0);
  ASSERT_EQ(rmdir(work.path().c_str()), 0);
  child.write_input("d.txt\nn\n");
  ChildResult r = child.finish();
  EXPECT_EQ(r.status, 29);
  EXPECT_EQ(diagnostic_lines(r.err),
            "depthseries: severe (29): file not found, unit 6, file d.txt\n");
  ASSERT_EQ(mkdir(work.path().c_str(), 0700), 0);  // for the TempDir's own clean-up
}

// A profile file named CONIN$ is standard input itself: one pass reads it up
// to a line of Ctrl-Z, and the next pass cannot go back to its start.
TEST_F(Faults, ProfileOnStandardInputCannotBeRewound) {
  ChildResult r = run("CONIN$\n0.5\nd.txt\n" + profile + "\x1A\r\ny\n");
  EXPECT_EQ(r.status, 20);
  EXPECT_EQ(diagnostic_lines(r.err),
            "depthseries: severe (20): REWIND error, unit 5, file CONIN$\n");
  EXPECT_EQ(r.out, screen_start() + screen_depth());
  EXPECT_EQ(read_file(dir.file("d.txt")), series_header("        15") + RECORD_05);
}

TEST_F(Faults, StandardInputEndingAtEachAnswer) {
  const std::string answers[] = {"p.txt\n", "0.5\n", "d.txt\n", "n\n"};
  const std::string series = series_header("        15") + RECORD_05;
  for (int k = 0; k < 4; ++k) {
    std::string given;
    for (int i = 0; i < k; ++i) given += answers[i];
    write_file(dir.file("answers.txt"), given);
    // The end of a pipe, of a redirected file, and a line of Ctrl-Z alone.
    struct Case {
      const char* what;
      StdinSource in;
    } cases[] = {{"pipe", StdinSource::bytes(given)},
                 {"file", StdinSource::file(dir.file("answers.txt"))},
                 {"Ctrl-Z", StdinSource::bytes(given + "\x1A\r\n" + answers[k])}};
    for (const Case& c : cases) {
      std::remove(dir.file("d.txt").c_str());
      ChildResult r = run_child(program_argv(), c.in, dir.path());
      EXPECT_EQ(r.status, 24) << k << " " << c.what;
      EXPECT_EQ(diagnostic_lines(r.err),
                "depthseries: severe (24): end-of-file during read, unit -4, file CONIN$\n")
          << k << " " << c.what;
      EXPECT_EQ(r.out, screen_up_to(k)) << k << " " << c.what;
      // A depth series file written before the end is complete.
      if (k == 3) {
        EXPECT_EQ(read_file(dir.file("d.txt")), series) << c.what;
      }
    }
  }
  // With descriptor 0 closed there is no stream to read: a read error.
  ChildResult r = run_child(program_argv(), StdinSource::closed(), dir.path());
  EXPECT_EQ(r.status, 39);
  EXPECT_EQ(diagnostic_lines(r.err),
            "depthseries: Bad file descriptor\n"
            "depthseries: severe (39): error during read, unit -4, file CONIN$\n");
  EXPECT_EQ(read_file(dir.file("p.txt")), profile);
}

}  // namespace
