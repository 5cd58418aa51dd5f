// Files and devices that refuse: the condition, its diagnostic lines and exit
// status, and what is left of the file.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/support/test_support.h"

namespace {

// Every test runs this driver; each argument is one statement such as open:unit:status:name,
// write:unit:text or read:unit, run in order until one raises a condition.
const std::string DRIVER = CHANNEL_DRIVER_PATH;
// Prefix that makes setpriv run the rest of the command with user and group id 65534 and no
// supplementary groups, so the permission bits the tests set actually refuse opens.
const std::vector<std::string> AS_NOBODY = {"setpriv", "--reuid=65534", "--regid=65534",
                                            "--clear-groups"};

// With no newline, find gives npos and npos + 1 wraps to 0, so the result is empty; "a\nb" gives
// "a\n".
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

// The error text lines before the first line of the call-stack listing.
std::string diagnostic_lines(const std::string& err) {
  std::size_t severe = err.find(": severe (");
  if (severe == std::string::npos) return err;
  // Keeps everything up to and including the newline that ends the severe line, so a platform
  // error line written before it, such as "No space left on device", is still compared.
  return err.substr(0, err.find('\n', severe) + 1);
}

// The prefix is taken by value so it can be extended and returned without changing the caller's
// vector.
std::vector<std::string> with(std::vector<std::string> prefix,
                              const std::vector<std::string>& args) {
  prefix.insert(prefix.end(), args.begin(), args.end());
  return prefix;
}

// Runs the driver as an unprivileged user, for whom permissions refuse opens.
// Returns false (and the test skips) where that user cannot be had.
bool can_run_unprivileged(const TempDir& dir) {
  if (geteuid() != 0) return true;  // already unprivileged
  // The temporary directory is opened to every user so the unprivileged probe, and later the
  // driver, can create files in it.
  chmod(dir.path().c_str(), 0777);
  ChildResult probe = run_child(with(AS_NOBODY, {"true"}), StdinSource::null(), dir.path());
  // A status of 0 from running true through setpriv shows the user switch works here.
  return probe.status == 0;
}

std::vector<std::string> unprivileged(const std::vector<std::string>& args) {
  // Only root needs the prefix; any other user already meets the permission checks.
  return geteuid() == 0 ? with(AS_NOBODY, args) : args;
}

TEST(ChannelFileProcess, ReadOnlyFileConnectsAndRefusesTheFirstWrite) {
  TempDir dir;
  if (!can_run_unprivileged(dir)) GTEST_SKIP() << "no unprivileged user (setpriv) available";
  std::string path = dir.file("series.txt");
  write_file(path, "former content\r\n");
  // Mode 0444 alone would not stop root, which is why the driver runs through unprivileged().
  chmod(path.c_str(), 0444);
  ChildResult r = run_child(
      unprivileged({DRIVER, "open:6:unknown:series.txt", "mark:connected", "write:6:record"}),
      StdinSource::null(), dir.path());
  EXPECT_EQ(r.status, 47);
  // The open succeeds, as the mark shows; only the write is refused, and the former content
  // survives byte for byte.
  EXPECT_EQ(r.out, "M:connected\n");
  EXPECT_EQ(diagnostic_lines(r.err),
            "depthseries: severe (47): write to READONLY file, unit 6, file " + path + "\n");
  EXPECT_EQ(read_file(path), "former content\r\n");
}

TEST(ChannelFileProcess, PermissionDenied) {
  TempDir dir;
  if (!can_run_unprivileged(dir)) GTEST_SKIP() << "no unprivileged user (setpriv) available";
  write_file(dir.file("secret.txt"), "x\n");
  // Mode 0 refuses reading the existing file, and mode 0555 on the directory refuses creating a
  // file inside it.
  chmod(dir.file("secret.txt").c_str(), 0);
  mkdir(dir.file("locked").c_str(), 0555);
  struct Case {
    std::string op, shown;
  } cases[] = {
      {"open:5:old:secret.txt", dir.file("secret.txt")},
      {"open:6:unknown:locked/new.txt", dir.file("locked/new.txt")},
  };
  for (const Case& c : cases) {
    ChildResult r = run_child(unprivileged({DRIVER, c.op}), StdinSource::null(), dir.path());
    EXPECT_EQ(r.status, 9) << c.op;
    EXPECT_EQ(diagnostic_lines(r.err),
              "depthseries: severe (9): permission to access file denied, unit " +
                  c.op.substr(5, 1) + ", file " + c.shown + "\n");
  }
  // The refused creation leaves no file behind.
  EXPECT_FALSE(file_exists(dir.file("locked/new.txt")));
}

TEST(ChannelFileProcess, RefusedWriteHandsOnThePlatformError) {
  // Every write to /dev/full fails with ENOSPC, whose text is printed before the severe line.
  ChildResult r = run_child({DRIVER, "open:6:unknown:/dev/full", "write:6:x"}, StdinSource::null());
  EXPECT_EQ(r.status, 38);
  EXPECT_EQ(diagnostic_lines(r.err),
            "depthseries: No space left on device\n"
            "depthseries: severe (38): error during write, unit 6, file /dev/full\n");
}

TEST(ChannelFileProcess, TooManyOpenFiles) {
  TempDir dir;
  std::vector<std::string> argv{DRIVER};
  for (int unit = 11; unit < 30; ++unit) {
    argv.push_back("open:" + std::to_string(unit) + ":unknown:f" + std::to_string(unit));
  }
  ChildOptions options;
  options.cwd = dir.path();
  // With only 8 descriptors allowed, one of the 19 opens for units 11 to 29 fails; which unit
  // fails is not fixed, so only the line's prefix is checked.
  options.max_open_files = 8;
  ChildResult r = run_child(argv, StdinSource::null(), options);
  EXPECT_EQ(r.status, 30);
  // Too many open files is a condition of its own: no platform error line.
  EXPECT_EQ(first_line(r.err).rfind("depthseries: severe (30): open failure, unit ", 0), 0u)
      << r.err;
}

TEST(ChannelFileProcess, SocketIsNoSuchDevice) {
  TempDir dir;
  std::string path = dir.file("sock");
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path and its terminating NUL must fit in sun_path, since path.size() + 1 bytes are copied.
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ChildResult r = run_child({DRIVER, "open:6:unknown:" + path}, StdinSource::null());
  close(s);
  EXPECT_EQ(r.status, 42);
  EXPECT_EQ(diagnostic_lines(r.err),
            "depthseries: severe (42): no such device, unit 6, file " + path + "\n");
}

TEST(ChannelFileProcess, ProfileFileHeldByUnitFiveRefusesUnitSix) {
  TempDir dir;
  std::string profile = dir.file("profile.txt");
  write_file(profile, "header\n");
  // Unit 6 names the same file through "./", yet it is still refused while unit 5 holds it, and
  // the file keeps its header.
  ChildResult r = run_child({DRIVER, "open:5:old:profile.txt", "read:5",
                             "open:6:unknown:./profile.txt", "write:6:overwritten"},
                            StdinSource::null(), dir.path());
  EXPECT_EQ(r.status, 30);
  EXPECT_EQ(r.out, "R:header\n");
  EXPECT_EQ(diagnostic_lines(r.err),
            "depthseries: Resource temporarily unavailable\n"
            "depthseries: severe (30): open failure, unit 6, file " +
                profile + "\n");
  EXPECT_EQ(read_file(profile), "header\n");
}

TEST(ChannelFileProcess, StatementOnAHeldChannelIsRecursive) {
  // Unit -1 is shown as CONOUT$; the write while it is held writes nothing to standard output.
  ChildResult r = run_child({DRIVER, "hold:-1", "write:-1:x"}, StdinSource::null());
  EXPECT_EQ(r.status, 40);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(diagnostic_lines(r.err),
            "depthseries: severe (40): recursive I/O operation, unit -1, file CONOUT$\n");
}

TEST(ChannelFileProcess, DeviceNamesReachStreamsAndDevices) {
  TempDir dir;
  // On Linux a device name with an extension is an ordinary file, but CON's.
  ChildResult r =
      run_child({DRIVER, "open:6:unknown:Con.txt", "write:6:to console", "open:7:unknown:Nul",
                 "write:7:lost", "open:8:unknown:err", "write:8:to error", "open:9:unknown:err.txt",
                 "write:9:to file", "open:10:unknown:Nul.txt", "write:10:kept"},
                StdinSource::null(), dir.path());
  // Standard error is compared whole, so any diagnostic at all would fail the next checks too.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "to console\r\n");
  EXPECT_EQ(r.err, "to error\r\n");
  // The bare device names and Con.txt create no file in the folder, unlike err.txt and Nul.txt.
  EXPECT_FALSE(file_exists(dir.file("Nul")));
  EXPECT_FALSE(file_exists(dir.file("Con.txt")));
  EXPECT_EQ(read_file(dir.file("err.txt")), "to file\r\n");
  EXPECT_EQ(read_file(dir.file("Nul.txt")), "kept\r\n");
}

}  // namespace
