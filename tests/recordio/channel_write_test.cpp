// Writing records: one record per write with CR LF, held line ends, the record
// area, and the cut of an existing file after the first record.
#include <gtest/gtest.h>

#include <string>

#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "tests/support/scratch_files.h"

using namespace depthseries;

namespace {

// The one unit every test here opens, writes and closes; each test calls close_channel before it
// ends, so the next test can connect the same unit again.
constexpr int UNIT = 22;

// Connects path to UNIT with the given status word; the tests use "unknown" both on a file that
// exists and on one that does not, and "UNKNOWN" also creates a missing file.
void connect(const std::string& path, const char* status) {
  open_channel(UNIT, path.data(), path.size(), status);
}

// One WRITE statement of text at column (1-based), optionally held open.
int write_text(const std::string& text, std::size_t column = 1, bool hold = false) {
  // Each call is a whole statement: begin, place the text in the record area, write, end.
  Channel* ch = begin_statement(UNIT);
  int c = record_put(ch, column, text.data(), text.size());
  // Held before write_record, so that record goes out with no CR LF and the next record carries on
  // the same line.
  if (hold) hold_line_end(ch);
  // A non-zero code from record_put skips the write and is returned as it is; end_statement still
  // runs, so the channel never stays inside a statement.
  if (c == 0) c = write_record(ch);
  end_statement(ch);
  return c;
}

TEST(ChannelWrite, UnknownOnAnExistingFileKeepsExactlyTheRecordsWritten) {
  ScratchDir dir;
  std::string path = dir.file("series.txt");
  std::string old;
  // 500 CR LF lines, far longer than one record, so the expected content after the first write can
  // only hold if the rest of the file is cut away, not just overwritten.
  for (int i = 0; i < 500; ++i) old += "old line " + std::to_string(i) + "\r\n";
  put_bytes(path, old);

  connect(path, "unknown");
  EXPECT_EQ(get_bytes(path), old) << "connecting removes nothing";
  ASSERT_EQ(write_text("first"), 0);
  EXPECT_EQ(get_bytes(path), "first\r\n") << "cut right after the first record";
  ASSERT_EQ(write_text("second"), 0);
  close_channel(UNIT);
  EXPECT_EQ(get_bytes(path), "first\r\nsecond\r\n");
}

TEST(ChannelWrite, ConnectedButNeverWrittenFileKeepsItsContent) {
  ScratchDir dir;
  std::string path = dir.file("series.txt");
  put_bytes(path, "keep me\n");
  connect(path, "unknown");
  close_channel(UNIT);
  EXPECT_EQ(get_bytes(path), "keep me\n");

  std::string created = dir.file("new.txt");
  connect(created, "UNKNOWN");
  close_channel(UNIT);
  EXPECT_TRUE(std::filesystem::exists(created));
  EXPECT_EQ(get_bytes(created), "");
}

TEST(ChannelWrite, HeldLineEndContinuesTheLineInTheNextRecord) {
  ScratchDir dir;
  std::string path = dir.file("out.txt");
  connect(path, "unknown");
  ASSERT_EQ(write_text("prompt ", 1, true), 0);
  EXPECT_EQ(get_bytes(path), "prompt ") << "a held record is on the stream at once";
  ASSERT_EQ(write_text("answer"), 0);
  // A held empty record adds nothing; the next empty record only ends that line, giving the second
  // CR LF of the expected text.
  ASSERT_EQ(write_text("", 1, true), 0);
  ASSERT_EQ(write_text(""), 0);
  close_channel(UNIT);
  EXPECT_EQ(get_bytes(path), "prompt answer\r\n\r\n");
}

TEST(ChannelWrite, RecordAreaIsBlankFilledGrowsAndStartsBlank) {
  ScratchDir dir;
  std::string path = dir.file("out.txt");
  connect(path, "unknown");
  Channel* ch = begin_statement(UNIT);
  ASSERT_EQ(record_put(ch, 5, "X", 1), 0);
  ASSERT_EQ(record_put(ch, 2, "ab", 2), 0);
  ASSERT_EQ(record_put(ch, 1000, "Z", 1), 0);  // past the initial area
  ASSERT_EQ(write_record(ch), 0);
  ASSERT_EQ(record_put(ch, 3, "q", 1), 0);  // nothing left of the long record
  ASSERT_EQ(write_record(ch), 0);
  end_statement(ch);
  close_channel(UNIT);
  // Traced: column 1 is blank, "ab" fills 2 and 3, column 4 is blank, X is column 5, columns 6 to
  // 999 are 994 blanks, and Z is column 1000.
  std::string first = " ab X" + std::string(994, ' ') + "Z";
  EXPECT_EQ(get_bytes(path), first + "\r\n" + "  q\r\n");
}

TEST(ChannelWrite, RewindCutsAfterTheNextRecord) {
  ScratchDir dir;
  std::string path = dir.file("out.txt");
  connect(path, "unknown");
  for (const char* r : {"one", "two", "three"}) ASSERT_EQ(write_text(r), 0);
  // After a rewind the next write starts a new file content: the three earlier records are gone
  // and only "new" is left.
  rewind_channel(UNIT);
  ASSERT_EQ(write_text("new"), 0);
  close_channel(UNIT);
  EXPECT_EQ(get_bytes(path), "new\r\n");
}

}  // namespace
