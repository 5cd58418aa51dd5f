// The conditions of platform calls that the system refuses only rarely or
// never on demand (an open answering "exists", a refused rewind, a refused
// close), provoked through the link-time platform fake: the system's code,
// the condition the channel layer makes of it, the diagnostic and the status.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "recordio/channel/channel.h"
#include "recordio/ending/termination.h"
#include "tests/support/platform_fake.h"
#include "tests/support/scratch_files.h"

using namespace depthseries;

namespace {

constexpr int kUnit = 23;

void connect(const std::string& name) { open_channel(kUnit, name.data(), name.size(), "unknown"); }

std::string diagnostic(int number, const std::string& text, const std::string& file) {
  return "depthseries: severe \\(" + std::to_string(number) + "\\): " + text + ", unit 23, file " +
         file + "\n";
}

// Each code of a refused open and its condition; only the catch-all shows
// the system's text, in a line of its own before the diagnostic.
TEST(PlatformRefusalDeathTest, RefusedOpensMapToTheirConditions) {
  ScratchDir dir;
  const std::string path = dir.file("series.txt");
  struct Case {
    int error;
    bool held_back;
    std::string name;
    int status;
    std::string expected;
  } cases[] = {
      {EEXIST, false, path, 10, "^" + diagnostic(10, "cannot overwrite existing file", path)},
      {ENOENT, false, path, 29, "^" + diagnostic(29, "file not found", path)},
      {ENOTDIR, false, path, 29, "^" + diagnostic(29, "file not found", path)},
      {EISDIR, false, path, 9, "^" + diagnostic(9, "permission to access file denied", path)},
      {EROFS, false, path, 9, "^" + diagnostic(9, "permission to access file denied", path)},
      {EMFILE, false, path, 30, "^" + diagnostic(30, "open failure", path)},
      {ENAMETOOLONG, false, path, 43, "^" + diagnostic(43, "file name specification error", path)},
      {ENXIO, false, path, 42, "^" + diagnostic(42, "no such device", path)},
      // A device that is missing is no such device, never "not found".
      {ENOENT, false, "NUL", 42, "^" + diagnostic(42, "no such device", "NUL")},
      {EIO, false, path, 30,
       "^depthseries: Input/output error\n" + diagnostic(30, "open failure", path)},
      // Opened but not held (a lock conflict): the catch-all, whatever the code.
      {EACCES, true, path, 30,
       "^depthseries: Permission denied\n" + diagnostic(30, "open failure", path)},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          fake::refuse_next_open(c.error, c.held_back);
          connect(c.name);
        },
        testing::ExitedWithCode(c.status), c.expected)
        << "error " << c.error << (c.held_back ? " held back" : "") << " on " << c.name;
  }
}

TEST(PlatformRefusalDeathTest, RefusedRewindHandsOnThePlatformError) {
  ScratchDir dir;
  const std::string path = dir.file("profile.txt");
  put_bytes(path, "3 1\n");
  EXPECT_EXIT(
      {
        connect(path);
        fake::refuse_next_seek_start(EIO);
        rewind_channel(kUnit);
      },
      testing::ExitedWithCode(20),
      "^depthseries: Input/output error\n" + diagnostic(20, "REWIND error", path));
}

// A close that reports a deferred write-back error, on its own and at the
// normal stop: the diagnostic, status 28, and the records written before it
// kept.
TEST(PlatformRefusalDeathTest, RefusedCloseIsACloseError) {
  ScratchDir dir;
  const std::string path = dir.file("series.txt");
  const std::string expected =
      "^depthseries: Input/output error\n" + diagnostic(28, "CLOSE error", path);
  EXPECT_EXIT(
      {
        connect(path);
        fake::refuse_next_close(EIO);
        close_channel(kUnit);
      },
      testing::ExitedWithCode(28), expected);
  EXPECT_EXIT(
      {
        connect(path);
        Channel* ch = begin_statement(kUnit);
        record_put(ch, 1, "kept", 4);
        write_record(ch);
        end_statement(ch);
        fake::refuse_next_close(EIO);
        stop_run();
      },
      testing::ExitedWithCode(28), expected);
  EXPECT_EQ(get_bytes(path), "kept\r\n");
}

}  // namespace
