// Connecting units: names, device names, statuses, absolute paths and the
// conditions of a refused connection.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "recordio/channel/channel.h"
#include "recordio/channel/channel_state.h"  // inspected: a test of the channel layer
#include "recordio/common/conditions.h"
#include "recordio/platform/platform.h"
#include "tests/support/scratch_files.h"

using namespace depthseries;

namespace {

constexpr int UNIT = 23;

void connect(int unit, const std::string& name, const char* status = "unknown") {
  open_channel(unit, name.data(), name.size(), status);
}

// The connected channel of unit, inspected between statements.
Channel* channel_of(int unit) {
  Channel* ch = begin_statement(unit);
  end_statement(ch);
  return ch;
}

std::string absolute(const char* name) {
  char out[kChannelNameMax + 1];
  std::size_t n = platform_absolute_path(name, out, sizeof out);
  return n == 0 ? "<too long>" : std::string(out, n);
}

TEST(ChannelOpen, AbsolutePathsAreLexicallyNormal) {
  std::string cwd = std::filesystem::current_path().string();
  if (cwd == "/") cwd.clear();
  EXPECT_EQ(absolute("/a/./b/../c"), "/a/c");
  EXPECT_EQ(absolute("///x//y/"), "/x/y");
  EXPECT_EQ(absolute("/.."), "/");
  EXPECT_EQ(absolute("/a/b/../../.."), "/");
  EXPECT_EQ(absolute("name.txt"), cwd + "/name.txt");
  EXPECT_EQ(absolute("./d/../name.txt"), cwd + "/name.txt");
  EXPECT_EQ(absolute(("/" + std::string(256, 'n')).c_str()), "<too long>");
  EXPECT_EQ(absolute(("/" + std::string(255, 'n')).c_str()), "/" + std::string(255, 'n'));
}

TEST(ChannelOpen, NameIsTrimmedAndMadeAbsolute) {
  ScratchDir dir;
  std::string path = dir.file("profile.txt");
  put_bytes(path, "line\n");
  std::filesystem::create_directory(dir.file("sub"));
  // Blank-padded like a fixed-length answer, with NULs after the blanks.
  std::string name = "   " + dir.path() + "/sub/../profile.txt   ";
  name += std::string(3, '\0') + "  ";
  connect(UNIT, name, "old");
  EXPECT_STREQ(channel_of(UNIT)->name, path.c_str());
  close_channel(UNIT);
  close_channel(UNIT);  // not connected: nothing happens
}

TEST(ChannelOpen, StatusIsCaseBlindAndOldNeverCreates) {
  ScratchDir dir;
  std::string path = dir.file("p.txt");
  put_bytes(path, "x\n");
  connect(UNIT, path, "OLD");
  close_channel(UNIT);
  connect(UNIT, dir.file("made.txt"), "Unknown");
  close_channel(UNIT);
  EXPECT_TRUE(std::filesystem::exists(dir.file("made.txt")));
  EXPECT_EXIT(connect(UNIT, dir.file("missing.txt"), "old"), testing::ExitedWithCode(29), "");
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing.txt")));
}

TEST(ChannelOpen, DeviceNames) {
  const PlatformHandle in = platform_std_stream(StdStream::kInput);
  const PlatformHandle out = platform_std_stream(StdStream::kOutput);
  const PlatformHandle err = platform_std_stream(StdStream::kError);
  struct DeviceCase {
    const char* typed;
    const char* name;
    PlatformHandle read, write;
  } cases[] = {
      {"con", "CON", in, out},          {"Con.txt", "CON", in, out}, {"CONIN$", "CONIN$", in, in},
      {"conout$", "CONOUT$", out, out}, {"err", "ERR", err, err},    {"User", "USER", out, out},
  };
  for (const DeviceCase& c : cases) {
    connect(UNIT, c.typed);
    Channel* ch = channel_of(UNIT);
    EXPECT_STREQ(ch->name, c.name) << c.typed;
    EXPECT_EQ(ch->stream, c.read) << c.typed;
    EXPECT_EQ(ch->write_stream, c.write) << c.typed;
    EXPECT_TRUE(ch->standard_stream) << c.typed;
    EXPECT_FALSE(ch->truncate_pending) << c.typed;
    close_channel(UNIT);
  }
  connect(UNIT, "Nul");
  EXPECT_STREQ(channel_of(UNIT)->name, "NUL");
  EXPECT_FALSE(channel_of(UNIT)->standard_stream);
  close_channel(UNIT);
}

TEST(ChannelOpen, NamesThatAreNotDevices) {
  // Extensions only where the table allows them; a lone "." is no extension.
  ScratchDir dir;
  std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // On Linux NUL, AUX, COMn and PRN with an extension are files too.
  for (const char* typed : {"err.txt", "user.x", "conin$.a", "lpt1.txt", "line.dat", "CON.", "nul2",
                            "xcon", "nul.dat", "aux.txt", "com1.csv", "prn.txt"}) {
    connect(UNIT, typed);
    Channel* ch = channel_of(UNIT);
    EXPECT_EQ(std::string(ch->name), dir.path() + "/" + typed) << typed;
    EXPECT_FALSE(ch->standard_stream) << typed;
    close_channel(UNIT);
    EXPECT_TRUE(std::filesystem::exists(dir.file(typed))) << typed;
  }
  std::filesystem::current_path(saved);
}

TEST(ChannelOpen, ANewConnectionReplacesTheOldOne) {
  ScratchDir dir;
  put_bytes(dir.file("a.txt"), "a\n");
  put_bytes(dir.file("b.txt"), "b\n");
  connect(UNIT, dir.file("a.txt"), "old");
  connect(UNIT, dir.file("b.txt"), "old");
  EXPECT_EQ(std::string(channel_of(UNIT)->name), dir.file("b.txt"));
  // a.txt is free again for a writer.
  connect(UNIT + 1, dir.file("a.txt"), "old");
  close_channel(UNIT + 1);
  close_channel(UNIT);
}

// Refused connections end the run with the condition's number and diagnostic.
TEST(ChannelOpenDeathTest, RefusedConnections) {
  ScratchDir dir;
  std::string held = dir.file("profile.txt");
  put_bytes(held, "profile\n");
  std::string missing = dir.file("nothere.txt");
  std::string no_folder = dir.file("nofolder/x.txt");
  // One component longer than any file name may be; its absolute form is too
  // long for a channel name, so the name as typed stands in the diagnostic.
  std::string long_name(kChannelNameMax, 'z');

  EXPECT_EXIT(connect(5, "  " + missing + "  ", "old"), testing::ExitedWithCode(29),
              "^depthseries: severe \\(29\\): file not found, unit 5, file " + missing + "\n");
  EXPECT_EXIT(connect(6, no_folder), testing::ExitedWithCode(29), "file " + no_folder + "\n");
  EXPECT_EXIT(connect(5, std::string(120, ' '), "old"), testing::ExitedWithCode(29),
              "file not found, unit 5, file \n");
  EXPECT_EXIT(connect(6, dir.path()), testing::ExitedWithCode(9),
              "permission to access file denied, unit 6, file " + dir.path() + "\n");
  EXPECT_EXIT(connect(6, long_name), testing::ExitedWithCode(43),
              "file name specification error, unit 6, file " + long_name + "\n");
  EXPECT_EXIT(connect(6, dir.file("x.txt"), "new"), testing::ExitedWithCode(43), "");
  // A file that unit 5 holds refuses a writer, and is left untouched.
  EXPECT_EXIT(
      {
        connect(5, held, "old");
        connect(6, held);
      },
      testing::ExitedWithCode(30),
      "^depthseries: .+\ndepthseries: severe \\(30\\): open failure, unit 6, file " + held);
  EXPECT_EQ(get_bytes(held), "profile\n");
}

}  // namespace
