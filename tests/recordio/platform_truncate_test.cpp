// Cutting a file at the write position: what lies past it goes, and where
// nothing does, the file is left alone (no truncation call: on ext4 one
// would make the close write the file's data out at once).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <string>

#include "recordio/platform/platform.h"
#include "tests/support/test_support.h"

namespace depthseries {
namespace {

TEST(PlatformTruncate, CutsOnlyWhatLiesPastThePosition) {
  TempDir dir;
  for (const bool old_content : {true, false}) {
    const std::string path = dir.path() + (old_content ? "/old.txt" : "/new.txt");
    if (old_content) write_file(path, "abcdef");
    PlatformHandle h = kNoHandle;
    bool read_only = false;
    ASSERT_EQ(platform_open(path.c_str(), true, &h, &read_only).error, 0);
    ASSERT_EQ(platform_write(h, "xyz", 3), 0);
    // A truncation call marks the file changed even where it cuts nothing.
    const struct timeval long_ago[2] = {{946684800, 0}, {946684800, 0}};
    ASSERT_EQ(utimes(path.c_str(), long_ago), 0);
    EXPECT_EQ(platform_truncate_here(h), 0);
    EXPECT_EQ(platform_close(h), 0);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(read_file(path), "xyz") << path;
    EXPECT_EQ(st.st_mtime == 946684800, !old_content) << path;
  }
}

}  // namespace
}  // namespace depthseries
