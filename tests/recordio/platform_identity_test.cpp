// Whether two names reach one file: by identity for existing files, by the
// resolved folder and name for files not yet made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "recordio/platform/platform.h"
#include "tests/support/test_support.h"

namespace depthseries {
namespace {

TEST(PlatformSameFile, NamesReachingOneFile) {
  TempDir dir;
  const std::string d = dir.path();
  write_file(d + "/p.txt", "x");
  write_file(d + "/q.txt", "x");
  ASSERT_EQ(mkdir((d + "/sub").c_str(), 0777), 0);
  ASSERT_EQ(symlink("p.txt", (d + "/link.png").c_str()), 0);
  ASSERT_EQ(symlink("new.csv", (d + "/dangling.csv").c_str()), 0);
  ASSERT_EQ(symlink("sub", (d + "/folder").c_str()), 0);
  ASSERT_EQ(link((d + "/q.txt").c_str(), (d + "/hard.txt").c_str()), 0);
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {d + "/p.txt", d + "/./p.txt", true},
      {d + "/p.txt", d + "/sub/../p.txt", true},
      {d + "/p.txt", d + "/link.png", true},          // a link to an existing file
      {d + "/q.txt", d + "/hard.txt", true},          // one file, two names
      {d + "/new.csv", d + "/./new.csv", true},       // not yet made
      {d + "/new.csv", d + "/dangling.csv", true},    // a link to a file not yet made
      {d + "/sub/n.txt", d + "/folder/n.txt", true},  // through a linked folder
      {d + "/p.txt", d + "/q.txt", false},
      {d + "/new.csv", d + "/new.CSV", false},
      {d + "/p.txt", d + "/new.csv", false},  // one exists, one does not
      {"/dev/null", "/dev/null", false},      // the null device clobbers nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform_same_file(c.a.c_str(), c.b.c_str()), c.same) << c.a << " vs " << c.b;

  // Standard output (a null name) against its own name.
  int saved = dup(1);
  int fd = open((d + "/out.txt").c_str(), O_WRONLY | O_CREAT, 0666);
  ASSERT_GE(fd, 0);
  dup2(fd, 1);
  bool same = platform_same_file(nullptr, (d + "/out.txt").c_str());
  bool other = platform_same_file(nullptr, (d + "/p.txt").c_str());
  dup2(saved, 1);
  close(saved);
  close(fd);
  EXPECT_TRUE(same);
  EXPECT_FALSE(other);
}

}  // namespace
}  // namespace depthseries
