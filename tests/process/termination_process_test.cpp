// How a run ends, seen from outside: the normal stop, a severe condition and
// the console events, with their exit statuses and what the files hold.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>

#include "tests/support/test_support.h"

namespace {

const std::string DRIVER = CHANNEL_DRIVER_PATH;

TEST(TerminationProcess, NormalStopWritesNothingAndExitsWithZero) {
  TempDir dir;
  write_file(dir.file("series.txt"), "old content that must go\r\n");
  ChildResult r = run_child({DRIVER, "open:6:unknown:series.txt", "write:6:one", "write:6:two",
                             "stop", "mark:not reached"},
                            StdinSource::null(), dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(read_file(dir.file("series.txt")), "one\r\ntwo\r\n");
}

TEST(TerminationProcess, SevereConditionKeepsEveryRecordWritten) {
  TempDir dir;
  ChildResult r = run_child({DRIVER, "open:6:unknown:series.txt", "write:6:kept", "severe:61"},
                            StdinSource::null(), dir.path());
  EXPECT_EQ(r.status, 61);
  EXPECT_EQ(r.err.rfind("depthseries: severe (61): format/variable-type mismatch, unit 7, "
                        "file some name\n  #0 ",
                        0),
            0u)
      << r.err;
  EXPECT_EQ(read_file(dir.file("series.txt")), "kept\r\n");
}

TEST(TerminationProcess, ClosingEverythingRunsOnce) {
  ChildResult r = run_child({DRIVER, "write:-1:x", "closeall", "closeall"}, StdinSource::null());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "x\r\nC:1\nC:0\n");
}

struct Event {
  int sig;
  const char* name;
  int status;
};

// The driver sent sig while its main thread waits in a console READ (holding
// console input), with a depth series file written in dir and unit 6
// connected; nothing when it never came to the READ.
std::optional<ChildResult> signal_during_console_read(const TempDir& dir, int sig) {
  ChildOptions options;
  options.cwd = dir.path();
  LiveChild child({DRIVER, "start", "open:6:unknown:series.txt", "write:6:complete",
                   "writeh:-1:prompt ", "read:-4"},
                  options);
  if (!child.wait_for_output("prompt ")) return std::nullopt;
  child.send_signal(sig);
  return child.finish();
}

// The event comes while the main thread waits in a console READ.
TEST(TerminationProcess, ConsoleEventsEndTheRunFromTheirOwnThread) {
  const Event events[] = {
      {SIGINT, "control-C", 130}, {SIGQUIT, "control-BREAK", 1}, {SIGHUP, "window-CLOSE", 2}};
  for (const Event& e : events) {
    TempDir dir;
    std::optional<ChildResult> run = signal_during_console_read(dir, e.sig);
    ASSERT_TRUE(run) << e.name;
    const ChildResult& r = *run;
    EXPECT_EQ(r.status, e.status) << e.name;
    EXPECT_EQ(r.err, std::string("depthseries: error (200): program aborting due to ") + e.name +
                         " event\n");
    EXPECT_EQ(r.out, "prompt ");
    EXPECT_EQ(read_file(dir.file("series.txt")), "complete\r\n");
  }
}

TEST(TerminationProcess, EventPassesOverAChannelThatAStatementHolds) {
  LiveChild child({DRIVER, "start", "hold:6", "writeh:-1:waiting", "read:-4"});
  ASSERT_TRUE(child.wait_for_output("waiting"));
  child.send_signal(SIGINT);
  ChildResult r = child.finish();
  EXPECT_EQ(r.status, 130);
  EXPECT_EQ(r.err, "depthseries: error (200): program aborting due to control-C event\n");
}

// A signal outside the ones taken keeps its default action.
TEST(TerminationProcess, OtherSignalsKeepTheirDefault) {
  LiveChild child({DRIVER, "start", "writeh:-1:waiting", "read:-4"});
  ASSERT_TRUE(child.wait_for_output("waiting"));
  child.send_signal(SIGPWR);
  ChildResult r = child.finish();
  EXPECT_EQ(r.status, 128 + SIGPWR);
  EXPECT_EQ(r.err, "");
}

// SIGTERM and each signal whose default action would end the process on the
// spot: one line naming it, status 128 + its number, from the event thread.
TEST(TerminationProcess, TerminationEndsTheRunFromTheEventThread) {
  for (const NamedSignal& q : kTerminationSignals) {
    TempDir dir;
    std::optional<ChildResult> run = signal_during_console_read(dir, q.sig);
    ASSERT_TRUE(run) << q.name;
    const ChildResult& r = *run;
    EXPECT_EQ(r.status, 128 + q.sig) << q.name;
    EXPECT_EQ(r.err, std::string("depthseries: terminated (") + q.name + ")\n");
    EXPECT_EQ(read_file(dir.file("series.txt")), "complete\r\n") << q.name;
  }
}

}  // namespace
