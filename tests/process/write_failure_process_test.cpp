// A depth series file whose write fails part way: a file-size limit and a
// full (small) file system. The file keeps whole records only, and the run
// ends with the write diagnostic and its platform line.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/support/e2e_support.h"

namespace {

std::string diagnostic_lines(const std::string& err) {
  std::size_t listing = err.find("\n  #");
  return listing == std::string::npos ? err : err.substr(0, listing + 1);
}

bool ends_at_a_record(const std::string& part, const std::string& complete) {
  return complete.compare(0, part.size(), part) == 0 &&
         (part.empty() || part.compare(part.size() - 2, 2, "\r\n") == 0);
}

class WriteFailure : public ::testing::Test {
 protected:
  TempDir dir;
  std::string reference;
  void SetUp() override {
    write_file(dir.file("p.txt"), long_profile(3000));
    ChildResult r = run_child({DEPTHSERIES_PATH, "-d", "0.5:ref.txt", "p.txt"}, StdinSource::null(),
                              dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    reference = read_file(dir.file("ref.txt"));
  }
};

// Under `ulimit -f` the limit falls inside a record (the limit is a multiple
// of 512 bytes, the records are not). It used to end the process by SIGXFSZ
// (status 153), silently, with a fragment of a record at the end.
TEST_F(WriteFailure, FileSizeLimitCutsBackToTheLastWholeRecord) {
  ChildOptions options;
  options.cwd = dir.path();
  options.env.push_back(std::string("P=") + DEPTHSERIES_PATH);
  for (const char* limit : {"7", "50"}) {
    std::remove(dir.file("o.txt").c_str());
    ChildResult r = run_child(
        {"bash", "-c", std::string("ulimit -f ") + limit + "; exec \"$P\" -d 0.5:o.txt p.txt"},
        StdinSource::null(), options);
    EXPECT_EQ(r.status, 38) << limit;
    EXPECT_EQ(diagnostic_lines(r.err),
              "depthseries: File too large\n"
              "depthseries: severe (38): error during write, unit 6, file " +
                  dir.path() + "/o.txt\n")
        << limit;
    std::string part = read_file(dir.file("o.txt"));
    EXPECT_LT(part.size(), reference.size()) << limit;
    EXPECT_GT(part.size(), 0u) << limit;
    EXPECT_TRUE(ends_at_a_record(part, reference)) << limit << ": " << part.size() << " bytes";
  }
}

// A 64 KiB file system fills in the middle of a record. Needs the right to
// mount (root in the test machines).
TEST_F(WriteFailure, FullFileSystemCutsBackToTheLastWholeRecord) {
  std::string small = dir.file("small");
  ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
  }
  ChildResult r = run_child({DEPTHSERIES_PATH, "-d", "0.5:small/o.txt", "p.txt"},
                            StdinSource::null(), dir.path());
  std::string part = read_file(small + "/o.txt");
  umount(small.c_str());
  EXPECT_EQ(r.status, 38);
  EXPECT_EQ(diagnostic_lines(r.err),
            "depthseries: No space left on device\n"
            "depthseries: severe (38): error during write, unit 6, file " +
                small + "/o.txt\n");
  EXPECT_GT(part.size(), 0u);
  EXPECT_TRUE(ends_at_a_record(part, reference)) << part.size() << " bytes";
}

}  // namespace
