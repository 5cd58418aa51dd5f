// Console channels on real standard streams: a READ never consumes standard
// input beyond its line, whatever the stream is; prompts show before a READ
// waits; preconnection and the end of console input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

const std::string DRIVER = CHANNEL_DRIVER_PATH;

const std::string LONG_LINE(600, 'w');  // more than one 256-byte piece
const std::string INPUT = "one\r\n" + LONG_LINE + "\nthree\n\x1A\nfive\nsix without end";

std::string rest_of(int fd) {
  std::string rest;
  char buf[4096];
  for (;;) {
    ssize_t got = read(fd, buf, sizeof buf);
    if (got <= 0) break;
    rest.append(buf, static_cast<std::size_t>(got));
  }
  return rest;
}

struct Consumed {
  int reads;
  std::string reports;
  std::string rest;
};

// After k READs of unit -4 the rest of the input is untouched.
const Consumed CONSUMED[] = {
    {1, "R:one\n", LONG_LINE + "\nthree\n\x1A\nfive\nsix without end"},
    {2, "R:one\nR:" + LONG_LINE + "\n", "three\n\x1A\nfive\nsix without end"},
    {4, "R:one\nR:" + LONG_LINE + "\nR:three\nS:-1\n", "five\nsix without end"},
    {6, "R:one\nR:" + LONG_LINE + "\nR:three\nS:-1\nR:five\nR:six without end\n", ""},
};

std::vector<std::string> reads_of(int k) {
  std::vector<std::string> argv{DRIVER};
  for (int i = 0; i < k; ++i) argv.push_back("readc:-4");
  return argv;
}

TEST(ChannelStdinProcess, RedirectedFileIsLeftRightAfterTheLine) {
  TempDir dir;
  std::string path = dir.file("input.txt");
  write_file(path, INPUT);
  for (const Consumed& c : CONSUMED) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ChildResult r = run_child(reads_of(c.reads), StdinSource::shared_fd(fd));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.reports);
    EXPECT_EQ(rest_of(fd), c.rest) << "after " << c.reads << " reads";
    close(fd);
  }
}

TEST(ChannelStdinProcess, PipeIsLeftRightAfterTheLine) {
  for (const Consumed& c : CONSUMED) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    ASSERT_EQ(write(fds[1], INPUT.data(), INPUT.size()), static_cast<ssize_t>(INPUT.size()));
    close(fds[1]);
    ChildResult r = run_child(reads_of(c.reads), StdinSource::shared_fd(fds[0]));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.reports);
    EXPECT_EQ(rest_of(fds[0]), c.rest) << "after " << c.reads << " reads";
    close(fds[0]);
  }
}

// Console input and a unit connected to "con" share standard input line by
// line: neither reads ahead of the other.
TEST(ChannelStdinProcess, TwoChannelsOnStandardInputTakeTurns) {
  TempDir dir;
  write_file(dir.file("in.txt"), "a\nb\nc\nd\n");
  for (StdinSource in :
       {StdinSource::file(dir.file("in.txt")), StdinSource::bytes("a\nb\nc\nd\n")}) {
    ChildResult r = run_child(
        {DRIVER, "open:5:old:con", "read:-4", "read:5", "read:5", "read:-4", "readc:-4"}, in);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "R:a\nR:b\nR:c\nR:d\nS:-1\n");
  }
}

TEST(ChannelStdinProcess, UnitsFiveAndSixWithoutConnectionUseTheConsole) {
  ChildResult r =
      run_child({DRIVER, "read:5", "write:6:echo", "read:5"}, StdinSource::bytes("only line\n"));
  EXPECT_EQ(r.out, "R:only line\necho\r\n");
  EXPECT_EQ(r.status, 24);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
            "depthseries: severe (24): end-of-file during read, unit 5, file CONIN$\n");
}

TEST(ChannelStdinProcess, EndOfConsoleInputEndsTheRun) {
  for (StdinSource in :
       {StdinSource::null(), StdinSource::bytes("\x1A\r\n"), StdinSource::bytes("")}) {
    ChildResult r = run_child({DRIVER, "write:-1:before", "read:-4", "mark:not reached"}, in);
    EXPECT_EQ(r.status, 24);
    EXPECT_EQ(r.out, "before\r\n");
    EXPECT_EQ(r.err.rfind("depthseries: severe (24): end-of-file during read, unit -4, "
                          "file CONIN$\n",
                          0),
              0u)
        << r.err;
  }
}

TEST(ChannelStdinProcess, ClosedStandardInputIsAReadError) {
  ChildResult r = run_child({DRIVER, "read:-4"}, StdinSource::closed());
  EXPECT_EQ(r.status, 39);
  EXPECT_EQ(r.err.rfind("depthseries: Bad file descriptor\n"
                        "depthseries: severe (39): error during read, unit -4, file CONIN$\n",
                        0),
            0u)
      << r.err;
}

// The prompt is on standard output, without a line end, while the READ waits.
TEST(ChannelStdinProcess, HeldPromptShowsBeforeTheReadWaits) {
  LiveChild child({DRIVER, "writeh:-1: Enter the depth ", "read:-4", "write:-1:done"});
  ASSERT_TRUE(child.wait_for_output(" Enter the depth ", 10000));
  EXPECT_EQ(child.out(), " Enter the depth ");
  child.write_input("0.5\n");
  ChildResult r = child.finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, " Enter the depth R:0.5\ndone\r\n");
}

// A terminal hands over one typed line per read; the end-of-input key after
// a partial line makes that part a record, at the start of a line the end.
TEST(ChannelStdinProcess, InteractiveConsoleReadsTypedLines) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    GTEST_SKIP() << "no pseudo-terminal available";
  }
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  const std::string typed = "first\npartial\x04\x04";
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  ChildResult r =
      run_child({DRIVER, "readc:-4", "readc:-4", "readc:-4"}, StdinSource::shared_fd(slave));
  close(slave);
  close(master);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "R:first\nR:partial\nS:-1\n");
}

}  // namespace
