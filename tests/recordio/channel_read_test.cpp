// Reading records from files: line ends, the last line, Ctrl-Z, long lines,
// end of file and rewinding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "tests/support/scratch_files.h"

using namespace depthseries;

namespace {

// Each test writes a scratch file, connects unit 21 to it with status "old", makes a number of
// READs and closes the unit. read_one turns each READ into a string: the record's text, the END
// marker for end of file, or the condition number in angle brackets. reads bundles this for one
// file's content, so a case is just the content and the records expected from it.
constexpr int UNIT = 21;
// No case's content holds this text, so an end of file cannot be mistaken for a record.
const std::string END = "<EOF>";

void connect(const std::string& path) { open_channel(UNIT, path.data(), path.size(), "old"); }

// One READ: the record's text, "<EOF>", or "<n>" for a condition.
std::string read_one() {
  // Each READ is its own statement. End of file is checked before any other status that is not OK,
  // and that status becomes "<n>".
  Channel* ch = begin_statement(UNIT);
  const char* text = nullptr;
  std::size_t length = 0;
  int status = read_record(ch, &text, &length);
  end_statement(ch);
  if (status == kStatusEof) return END;
  if (status != kStatusOk) return "<" + std::to_string(status) + ">";
  return std::string(text, length);
}

// The first n READs of a file holding content.
std::vector<std::string> reads(const std::string& content, int n) {
  ScratchDir dir;
  std::string path = dir.file("in.txt");
  put_bytes(path, content);
  connect(path);
  std::vector<std::string> got;
  for (int i = 0; i < n; ++i) got.push_back(read_one());
  close_channel(UNIT);
  return got;
}

using Records = std::vector<std::string>;

struct Case {
  const char* what;
  std::string content;
  Records expected;
};

TEST(ChannelRead, LineEndsAndControlCharacters) {
  // A line holding only Ctrl-Z reads as end of file but is used up. So "x\n\x1A\nmore\n" gives x,
  // END, then more and END. A Ctrl-Z with other bytes on its line is plain data.
  const Case cases[] = {
      {"empty file", "", {END, END}},
      {"LF lines", "a\nbb\n", {"a", "bb", END}},
      {"last line without line end", "a\nlast", {"a", "last", END, END}},
      {"mixed CR LF and LF", "a\r\nb\nc\r\n", {"a", "b", "c", END}},
      {"only one CR dropped", "abc\r\r\n", {"abc\r", END}},
      {"CR inside a line", "a\rb\n", {"a\rb", END}},
      {"CR without LF at the end", "x\ry\r", {"x\ry", END}},
      {"empty lines", "\n\r\n\n", {"", "", "", END}},
      {"tabs and NULs are data", std::string("a\tb\0c\n", 6), {std::string("a\tb\0c", 5), END}},
      {"Ctrl-Z line is the end, and counts as read", "x\n\x1A\nmore\n", {"x", END, "more", END}},
      {"Ctrl-Z before CR LF", "\x1A\r\nz\n", {END, "z", END}},
      {"Ctrl-Z as last line without line end", "\x1A", {END, END}},
      {"a letter and Ctrl-Z is a record", "a\x1A\n", {"a\x1A", END}},
      {"two Ctrl-Z are a record", "\x1A\x1A\n", {"\x1A\x1A", END}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reads(c.content, static_cast<int>(c.expected.size())), c.expected) << c.what;
  }
}

// A disk file connected by name is read kChannelDiskBuffer bytes at a time.
TEST(ChannelRead, LinesAroundTheBufferSize) {
  // Lengths are set around B so line ends land just before, on or after a buffer end. For example,
  // B - 1 letters and an LF put the LF in the buffer's last byte.
  const std::size_t B = kChannelDiskBuffer;
  const std::string a(B - 1, 'a'), b(B, 'b'), c(B + 1, 'c');
  const Case cases[] = {
      {"line end is the last byte of the buffer", a + "\ntail", {a, "tail", END}},
      {"line fills the buffer without its line end", b + "\nz", {b, "z", END}},
      {"CR LF split by the buffer end",
       std::string(B - 2, 'd') + "\r\n" + "e\n",
       {std::string(B - 2, 'd'), "e", END}},
      {"CR at the buffer end, LF after it",
       std::string(B - 1, 'f') + "\r\n" + "g\n",
       {std::string(B - 1, 'f'), "g", END}},
      {"last line without line end past the buffer", "x\n" + c, {"x", c, END}},
      {"last line without line end ends at the buffer",
       std::string(B - 2, 'h') + "\n" + "i",
       {std::string(B - 2, 'h'), "i", END}},
      {"twice the buffer and more",
       std::string(2 * B + 3, 'L') + "\nnext\n",
       {std::string(2 * B + 3, 'L'), "next", END}},
  };
  for (const Case& c2 : cases) {
    EXPECT_EQ(reads(c2.content, static_cast<int>(c2.expected.size())), c2.expected) << c2.what;
  }
}

TEST(ChannelRead, ManyLinesAcrossSeveralBuffers) {
  std::string content;
  Records expected;
  // Line i is i % 97 copies of one letter followed by i in decimal, and every third line ends with
  // CR LF. For example, i = 100 gives "www100" with LF, since 100 % 26 = 22 and 100 % 3 = 1.
  for (int i = 0; i < 12000; ++i) {
    std::string line(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26));
    line += std::to_string(i);
    content += line + (i % 3 == 0 ? "\r\n" : "\n");
    expected.push_back(line);
  }
  expected.push_back(END);
  EXPECT_EQ(reads(content, static_cast<int>(expected.size())), expected);
}

TEST(ChannelRead, EndOfFileRepeatsAndRewindStartsAgain) {
  ScratchDir dir;
  std::string path = dir.file("in.txt");
  put_bytes(path, "first\nsecond\n");
  connect(path);
  EXPECT_EQ(read_one(), "first");
  EXPECT_EQ(read_one(), "second");
  // Once at end of file, further READs keep giving end of file. The rewind after the first READ,
  // with read-ahead buffered, must still start again at "first".
  for (int i = 0; i < 3; ++i) EXPECT_EQ(read_one(), END);
  rewind_channel(UNIT);
  EXPECT_EQ(read_one(), "first");
  rewind_channel(UNIT);  // in the middle, with read-ahead
  EXPECT_EQ(read_one(), "first");
  EXPECT_EQ(read_one(), "second");
  close_channel(UNIT);
  EXPECT_EQ(get_bytes(path), "first\nsecond\n");
}

TEST(ChannelRead, LineLongerThanTheLargestBufferIsTooLong) {
  ScratchDir dir;
  std::string path = dir.file("huge.txt");
  // The line is kChannelBufferMax + 10 bytes before its LF, so no buffer can hold it. The READ
  // must report kCondRecordTooLong.
  put_bytes(path, std::string(kChannelBufferMax + 10, 'x') + "\n");
  connect(path);
  EXPECT_EQ(read_one(), "<" + std::to_string(kCondRecordTooLong) + ">");
  close_channel(UNIT);
}

}  // namespace
