// Where a name is resolved: a standard stream by its spelling is written
// through the descriptor the shell gave (appended where it appends), never
// renamed over; a closed one takes no output; a target a rename cannot
// replace is refused before anything is written; a finished temporary stays
// held until the commit; a replaced file keeps its permissions, owner and
// group, and a hard-linked one is said on standard error.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/e2e_support.h"

namespace {

bool available(const std::string& dir, const std::string& args) {
  ChildResult r = shell_line(dir, "$D " + args + " nothing.txt");
  return r.err.find("not available") == std::string::npos;
}

mode_t mode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class OutputStreams : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override {
    if (testing_another_build()) GTEST_SKIP() << "POSIX descriptors, mounts and a shell";
    write_file(dir.file("p.txt"), long_profile(2000));
  }
};

// A stream spelled as one is written where the shell put it: earlier
// contents, what comes after and the file's mode stay; the same for stderr.
TEST_F(OutputStreams, StandardStreamNamesAreWrittenNotReplaced) {
  ASSERT_EQ(shell_line(dir.path(),
                       "$D --thaw th.csv p.txt && $D -d 0.5:s.txt p.txt && "
                       "$D --format csv -d 0.5 --output x.csv p.txt")
                .status,
            0);
  const std::string thaw = read_file(dir.file("th.csv")), series = read_file(dir.file("s.txt")),
                    csv = read_file(dir.file("x.csv"));
  struct Case {
    const char* args;
    const char* redirect;
    const std::string* bytes;
  };
  const Case cases[] = {
      {"--thaw /dev/stdout", ">>", &thaw},
      {"--thaw -", ">>", &thaw},
      {"--thaw /dev/fd/1", ">>", &thaw},
      {"--thaw /proc/self/fd/1", ">>", &thaw},
      {"--thaw /dev/stderr", "2>>", &thaw},
      {"--thaw /proc/self/fd/2", "2>>", &thaw},
      {"--format csv -d 0.5 --output /dev/stdout", ">>", &csv},
      {"--format csv -d 0.5 --output -", ">>", &csv},
      {"-d 0.5:/dev/stdout", ">>", &series},
      {"-d 0.5:/dev/fd/2", "2>>", &series},
      {"-d 0.5:-", ">>", &series},
  };
  for (const Case& c : cases) {
    write_file(dir.file("log.txt"), "old\n");
    ASSERT_EQ(chmod(dir.file("log.txt").c_str(), 0600), 0);
    ChildResult r = shell_line(dir.path(), std::string("{ echo header; $D ") + c.args +
                                               " p.txt; echo \"status $?\"; echo footer; } " +
                                               c.redirect + " log.txt");
    std::string expected = "old\nheader\n" + *c.bytes + "status 0\nfooter\n";
    if (std::string(c.redirect) == "2>>") expected = "old\n" + *c.bytes;
    const std::string log = read_file(dir.file("log.txt"));
    EXPECT_TRUE(log == expected) << c.args << ": " << log.size() << " bytes, not "
                                 << expected.size() << "; starts " << log.substr(0, 40) << "\n"
                                 << r.err;
    EXPECT_EQ(mode_of(dir.file("log.txt")), 0600u) << c.args;
    EXPECT_EQ(folder_names(dir.path()),
              (std::vector<std::string>{"log.txt", "p.txt", "s.txt", "th.csv", "x.csv"}))
        << c.args;
  }
  // Appended by the shell: each record goes out at the end of the file.
  // Truncated by the shell and written from its place, not from the start.
  write_file(dir.file("log.txt"), "old\n");
  ChildResult r = shell_line(dir.path(), "{ echo header; $D --thaw - p.txt; } > log.txt");
  EXPECT_TRUE(read_file(dir.file("log.txt")) == "header\n" + thaw) << r.err;
}

// A NetCDF file cannot be streamed: refused before anything is written.
TEST_F(OutputStreams, NetcdfToAStreamIsAUsageError) {
  if (!available(dir.path(), "--format netcdf -d 0.5")) GTEST_SKIP() << "no NetCDF format";
  for (const char* name : {"-", "/dev/stdout", "/dev/stderr", "/proc/self/fd/1"}) {
    write_file(dir.file("log.txt"), "old\n");
    ChildResult r = shell_line(dir.path(), std::string("$D --format netcdf -d 0.5 --output ") +
                                               name + " p.txt >>log.txt 2>e.txt; echo $?");
    EXPECT_EQ(r.out, "3\n") << name;
    EXPECT_EQ(read_file(dir.file("log.txt")), "old\n") << name;
    EXPECT_NE(read_file(dir.file("e.txt")).find("NetCDF"), std::string::npos) << name;
  }
}

// Output asked of a closed stream is an error before the pass: nothing is
// written anywhere, and the status is not 0.
TEST_F(OutputStreams, ClosedStreamTakesNoOutput) {
  const char* lines[] = {
      "$D --format csv -d 0.5 --output - --thaw th.csv p.txt >&- 2>e.txt",
      "$D --thaw - -d 0.5:s.txt p.txt >&- 2>e.txt",
      "$D -d 0.1:/dev/stdout --thaw th.csv p.txt >&- 2>e.txt",
      "$D --permafrost /dev/fd/1 p.txt >&- 2>e.txt",
      "$D --thaw /dev/stderr --yearly y.csv -d 0.5 p.txt 2>&- >e.txt",
  };
  for (const char* line : lines) {
    ChildResult r = shell_line(dir.path(), std::string(line) + "; echo $? >status.txt");
    EXPECT_EQ(read_file(dir.file("status.txt")), "3\n") << line;
    EXPECT_EQ(folder_names(dir.path()), (std::vector<std::string>{"e.txt", "p.txt", "status.txt"}))
        << line;
    if (std::string(line).find("2>&-") == std::string::npos) {
      EXPECT_NE(read_file(dir.file("e.txt")).find("standard output is closed"), std::string::npos)
          << line;
    }
  }
}

// A file mounted on its own (a container's single-file volume) cannot be
// replaced by a rename: refused before the pass, every output kept as it
// was, where before a.csv was new and c.csv old.
TEST_F(OutputStreams, TargetsARenameCannotReplaceAreRefusedFirst) {
  for (const char* n : {"a.csv", "b.csv", "c.csv", "vol.csv"}) write_file(dir.file(n), "OLD\n");
  ASSERT_EQ(mkdir(dir.file("ro").c_str(), 0777), 0);
  write_file(dir.file("ro/x.csv"), "OLD\n");
  ChildResult m = shell_line(dir.path(), "mount --bind vol.csv b.csv 2>&1");
  if (m.status != 0) GTEST_SKIP() << "no bind mount here: " << m.out;
  ChildResult r = shell_line(
      dir.path(), "$D --format csv -d 0.5 --output a.csv --thaw b.csv --yearly c.csv p.txt");
  (void)shell_line(dir.path(), "umount b.csv");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("mounted on its own"), std::string::npos) << r.err;
  for (const char* n : {"a.csv", "b.csv", "c.csv", "vol.csv"})
    EXPECT_EQ(read_file(dir.file(n)), "OLD\n") << n;
  // A folder no file can be made in (read-only here, by a read-only mount).
  ChildResult ro = shell_line(dir.path(), "mount --bind ro ro && mount -o remount,ro,bind ro 2>&1");
  if (ro.status != 0) {
    (void)shell_line(dir.path(), "umount ro");
    GTEST_SKIP() << "no read-only mount here: " << ro.out;
  }
  r = shell_line(dir.path(), "$D -d 0.5:s.txt --thaw ro/x.csv p.txt");
  (void)shell_line(dir.path(), "umount ro");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("folder cannot be written"), std::string::npos) << r.err;
  EXPECT_FALSE(file_exists(dir.file("s.txt")));
  EXPECT_EQ(read_file(dir.file("ro/x.csv")), "OLD\n");
}

// A replaced file keeps its permissions, owner and group; one with another
// name (a hard link) is replaced all the same, the other name keeps the old
// bytes, and standard error says so.
TEST_F(OutputStreams, ReplacedFileKeepsItsAccess) {
  write_file(dir.file("th.csv"), "OLD\n");
  ASSERT_EQ(chmod(dir.file("th.csv").c_str(), 0640), 0);
  // Owner and group only a privileged run can set; the group alone a member.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(dir.file("th.csv").c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(link(dir.file("th.csv").c_str(), dir.file("other.csv").c_str()), 0);
  ChildResult r = shell_line(dir.path(), "umask 022; $D --thaw th.csv p.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat st;
  ASSERT_EQ(stat(dir.file("th.csv").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_nlink, 1u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
  EXPECT_EQ(read_file(dir.file("th.csv")).rfind("time,", 0), 0u);
  EXPECT_EQ(read_file(dir.file("other.csv")), "OLD\n");
  EXPECT_NE(r.err.find("th.csv had 2 names (hard links)"), std::string::npos) << r.err;
  // A file with one name: no word on standard error.
  r = shell_line(dir.path(), "$D --thaw th.csv p.txt");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(mode_of(dir.file("th.csv")), 0640u);
}

// A finished temporary waits for the commit while the pictures are drawn:
// a second run writing the same name then must leave it alone, and the
// first run ends well with its own file in place.
TEST_F(OutputStreams, FinishedTemporaryStaysHeldUntilTheCommit) {
  if (!available(dir.path(), "--plot section:x.png")) GTEST_SKIP() << "no pictures";
  write_file(dir.file("big.txt"), long_profile(150000));
  ASSERT_EQ(shell_line(dir.path(), "$D --thaw ref.csv big.txt").status, 0);
  const std::string expected = read_file(dir.file("ref.csv"));
  ChildOptions o;
  o.cwd = dir.path();
  o.timeout_seconds = 120;
  LiveChild first(program_argv({"--thaw", "th.csv", "--plot", "section:x.png", "big.txt"}), o);
  // Stopped once its thaw temporary holds every byte (finished, not yet put
  // in place): the drawing comes after it.
  bool caught = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(100);
  while (!caught && std::chrono::steady_clock::now() < deadline) {
    for (const std::string& n : folder_names(dir.path())) {
      struct stat st;
      if (n.rfind(".th.csv.depthseries-", 0) == 0 && stat(dir.file(n).c_str(), &st) == 0 &&
          static_cast<std::size_t>(st.st_size) == expected.size()) {
        first.send_signal(SIGSTOP);
        caught = true;
      }
    }
    if (!caught) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(caught) << "the thaw temporary never finished";
  std::vector<std::string> held = folder_names(dir.path());
  ChildResult second = shell_line(dir.path(), "$D --thaw th.csv p.txt");
  EXPECT_EQ(second.status, 0) << second.err;
  for (const std::string& n : held)
    EXPECT_TRUE(file_exists(dir.file(n))) << "the second run took a held temporary: " << n;
  first.send_signal(SIGCONT);
  ChildResult r = first.finish();
  if (!file_exists(dir.file("x.png")) && r.status == 0) GTEST_SKIP() << "caught too late";
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(read_file(dir.file("th.csv")) == expected) << "not the first run's file";
}

// Names alike in their first 200 bytes get temporaries of their own: a
// killed run's leftover goes only with a run for its own name, and every
// temporary name fits the 255-byte limit of a name.
TEST_F(OutputStreams, LongNamesGetTemporariesOfTheirOwn) {
  const std::string stem(230, 'n');
  const std::string a = stem + "a.csv", b = stem + "b.csv";
  write_file(dir.file("big.txt"), long_profile(400000));
  ChildOptions o;
  o.cwd = dir.path();
  LiveChild killed(program_argv({"--thaw", a, "big.txt"}), o);
  std::string leftover;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (leftover.empty() && std::chrono::steady_clock::now() < deadline) {
    for (const std::string& n : folder_names(dir.path()))
      if (n.find(".depthseries-") != std::string::npos) leftover = n;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  killed.send_signal(SIGKILL);
  killed.finish();
  ASSERT_FALSE(leftover.empty());
  EXPECT_LE(leftover.size(), 255u);
  ASSERT_EQ(shell_line(dir.path(), "$D --thaw " + b + " p.txt").status, 0);
  EXPECT_TRUE(file_exists(dir.file(leftover))) << "another name's run took the leftover";
  ASSERT_EQ(shell_line(dir.path(), "$D --thaw " + a + " p.txt").status, 0);
  EXPECT_FALSE(file_exists(dir.file(leftover))) << "its own name's run left it";
}

// A name too long for its folder is refused at its open, before the pass,
// with the status a depth series file of that name gets.
TEST_F(OutputStreams, NameTooLongIsRefusedFirst) {
  const std::string name(252, 'x');
  ChildResult series = shell_line(dir.path(), "$D -d 0.5:" + name + ".txt p.txt");
  ASSERT_NE(series.status, 0);
  write_file(dir.file("s.txt"), "OLD\n");
  ChildResult thaw = shell_line(dir.path(), "$D -d 0.5:s.txt --thaw " + name + ".csv p.txt");
  EXPECT_EQ(thaw.status, series.status) << thaw.err;
  EXPECT_EQ(thaw.err.find("rename"), std::string::npos) << thaw.err;
  // Refused before the pass: the depth series file got no record.
  EXPECT_EQ(read_file(dir.file("s.txt")), "OLD\n");
  EXPECT_EQ(folder_names(dir.path()), (std::vector<std::string>{"p.txt", "s.txt"}));
}

// No descriptor left for the NetCDF library: said as the refused open it is.
TEST_F(OutputStreams, NoDescriptorIsTheOpenFailure) {
#ifdef UNDER_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizer's runtime needs descriptors of its own";
#endif
  if (!available(dir.path(), "--format netcdf -d 0.5")) GTEST_SKIP() << "no NetCDF format";
  // The largest limit that fails is the one the library's open meets.
  for (int limit = 32; limit >= 4; --limit) {
    ChildResult r = shell_line(dir.path(), "ulimit -n " + std::to_string(limit) +
                                               "; $D --format netcdf -d 0.5 --output x.nc p.txt");
    if (r.status == 0) continue;
    EXPECT_NE(r.err.find("Too many open files"), std::string::npos) << limit << "\n" << r.err;
    EXPECT_EQ(r.err.find("Permission denied"), std::string::npos) << r.err;
    return;
  }
  FAIL() << "no limit made the run fail";
}

}  // namespace
