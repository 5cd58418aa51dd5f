// The closing after a console event while the main thread is in the middle of
// a statement on a file: the statement runs to its end (its record is written
// and the file cut right after it) before the channel is closed; a statement
// that never ends is given up on; a severe condition raised meanwhile on the
// main thread ends the run once, its lines apart from the event's.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

const std::string DRIVER = EVENT_CLOSING_DRIVER_PATH;
const std::string INTERRUPT_LINE =
    "depthseries: error (200): program aborting due to control-C event\n";
// Longer than anything the tests write, so an old tail would show.
const std::string OLD_CONTENT(4000, 'x');

struct Fixture {
  TempDir dir;
  ChildOptions options;
  Fixture() {
    options.cwd = dir.path();
    write_file(dir.file("series.txt"), OLD_CONTENT);
  }
};

TEST(EventClosingProcess, StatementOnAFileRunsToItsEndBeforeTheClose) {
  Fixture f;
  LiveChild child({DRIVER, "start", "open:6:unknown:series.txt", "slowwrite:6:400:first"},
                  f.options);
  ASSERT_TRUE(child.wait_for_output("M:held"));
  child.send_signal(SIGINT);
  ChildResult r = child.finish();
  EXPECT_EQ(r.status, 130);
  EXPECT_EQ(r.err, INTERRUPT_LINE);
  // Written and cut: no old tail after the record.
  EXPECT_EQ(read_file(f.dir.file("series.txt")), "first\r\n");
}

TEST(EventClosingProcess, LaterRecordsOfTheSameFileStayWhole) {
  Fixture f;
  LiveChild child({DRIVER, "start", "open:6:unknown:series.txt", "write:6:one",
                   "slowwrite:6:300:two", "write:6:never"},
                  f.options);
  ASSERT_TRUE(child.wait_for_output("M:held"));
  child.send_signal(SIGQUIT);
  ChildResult r = child.finish();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "depthseries: error (200): program aborting due to control-BREAK event\n");
  // The statement after the event parks: "never" is not written.
  EXPECT_EQ(read_file(f.dir.file("series.txt")), "one\r\ntwo\r\n");
}

TEST(EventClosingProcess, StatementThatNeverEndsIsGivenUpOn) {
  Fixture f;
  LiveChild child({DRIVER, "start", "open:6:unknown:series.txt", "hold:6"}, f.options);
  ASSERT_TRUE(child.wait_for_output("M:held"));
  child.send_signal(SIGHUP);
  ChildResult r = child.finish();  // within the bounded wait, not the timeout
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "depthseries: error (200): program aborting due to window-CLOSE event\n");
  EXPECT_EQ(read_file(f.dir.file("series.txt")), OLD_CONTENT);
}

TEST(EventClosingProcess, ConsoleReadIsPassedOverAtOnce) {
  Fixture f;
  LiveChild child({DRIVER, "start", "open:6:unknown:series.txt", "write:6:kept", "read:-4"},
                  f.options);
  ASSERT_TRUE(child.wait_for_output("M:reading"));
  child.send_signal(SIGINT);
  ChildResult r = child.finish();
  EXPECT_EQ(r.status, 130);
  EXPECT_EQ(r.err, INTERRUPT_LINE);
  EXPECT_EQ(read_file(f.dir.file("series.txt")), "kept\r\n");
}

// The main thread fails while the event thread waits to close its channel:
// whichever end exits first gives the status (the event's may come before the
// main thread has written anything); the closing runs once; each end's text
// is written whole, the event's first.
TEST(EventClosingProcess, SevereConditionDuringTheEventsClosing) {
  Fixture f;
  LiveChild child({DRIVER, "start", "open:6:unknown:series.txt", "slowfail:6:300"}, f.options);
  ASSERT_TRUE(child.wait_for_output("M:held"));
  child.send_signal(SIGINT);
  ChildResult r = child.finish();
  ASSERT_EQ(r.err.rfind(INTERRUPT_LINE, 0), 0u) << r.err;
  std::string rest = r.err.substr(INTERRUPT_LINE.size());
  if (rest.empty()) {
    EXPECT_EQ(r.status, 130);
  } else {
    EXPECT_TRUE(r.status == 130 || r.status == 61) << r.status;
    EXPECT_EQ(rest.rfind("depthseries: severe (61): format/variable-type mismatch, unit 6, "
                         "file " +
                             f.dir.file("series.txt") + "\n  #0 ",
                         0),
              0u)
        << r.err;
  }
  EXPECT_EQ(read_file(f.dir.file("series.txt")), OLD_CONTENT);
}

}  // namespace
