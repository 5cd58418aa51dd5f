/*
 * Checks the bytes that formatted and free-form output on unit 6 leave in its file. It also checks
 * that an endless format, a value type its descriptor cannot take, and a read-only file each end
 * the run with the condition number as exit status. Each case connects the unit by name first, and
 * the normal case closes it before reading the file back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "recordio/channel/channel.h"
#include "recordio/output/output.h"
#include "tests/support/test_support.h"

using namespace depthseries;

namespace {

void connect_unit6(const std::string& path) {
  open_channel(6, path.data(), path.size(), "unknown");
}

constexpr RecordLayout FREQ = make_layout("(\"freq_id: \", I10)");
constexpr RecordLayout PROMPT = make_layout("(\" Enter the target depth in meters \",$)");
constexpr RecordLayout NOTE = make_layout("(\" first \", /, \"second \", $)");
constexpr RecordLayout DATA_RECORD = make_layout("(4(I5), 3X, A2, 1X, 2(F9.3), 4(E12.4), 3X, A1)");

TEST(OutputStatement, RecordsReachTheFileWithTheirLineEnds) {
  TempDir dir;
  std::string path = dir.file("series.txt");
  // The old bytes are longer than all the output, so the expected text shows the file is cut at
  // the write position rather than overwritten in place.
  write_file(path, "old content that is longer than what is written here\r\n");
  connect_unit6(path);
  OutValue freq[] = {out_integer(15)};
  write_formatted(6, FREQ, freq, 1);
  // The trailing $ holds the record open, so the next free-form write continues the same line; the
  // expected text shows it adds one blank before its text.
  write_formatted(6, PROMPT, nullptr, 0);
  write_free_form(6, " ", 1);
  write_formatted(6, NOTE, nullptr, 0);
  write_free_form(6, "abc", 3);
  OutValue sample[] = {out_integer(2008), out_integer(45),  out_integer(6),     out_integer(30),
                       out_text("SM", 2), out_real(0.5),    out_real(282.5),    out_real(0.1234),
                       out_real(0.0),     out_real(0.1234), out_real(0.000012), out_text("F", 1)};
  // From the expected text: 0.000012 in E12.4 becomes 0.1200E-04, and 0.5 in F9.3 becomes 0.500
  // right-aligned in nine columns.
  write_formatted(6, DATA_RECORD, sample, 12);
  // NaN and the infinities come out as words inside their F fields instead of digits.
  OutValue special[] = {out_integer(1),    out_integer(2), out_integer(3),     out_integer(4),
                        out_text("SM", 2), out_real(NAN),  out_real(INFINITY), out_real(-INFINITY),
                        out_real(0.0),     out_real(0.0),  out_real(0.0),      out_text("T", 1)};
  write_formatted(6, DATA_RECORD, special, 12);
  close_channel(6);
  EXPECT_EQ(read_file(path),
            "freq_id:         15\r\n"
            " Enter the target depth in meters   \r\n"
            " first \r\n"
            "second  abc\r\n"
            " 2008   45    6   30   SM     0.500  282.500  0.1234E+00  0.0000E+00"
            "  0.1234E+00  0.1200E-04   F\r\n"
            "    1    2    3    4   SM  NaN      Infinity -Infinity    0.0000E+00"
            "  0.0000E+00  0.0000E+00   T\r\n");
}

TEST(OutputStatementDeath, FailuresEndTheRunWithTheirCondition) {
  TempDir dir;
  std::string path = dir.file("out.txt");
  // A format of one literal has no descriptor to take the value, so the run ends with condition 60
  // instead of cycling the format.
  constexpr RecordLayout literal_only = make_layout("('abc')");
  constexpr RecordLayout integer = make_layout("(I5)");
  OutValue one[] = {out_integer(1)};
  OutValue real[] = {out_real(1.0)};
  EXPECT_EXIT(
      {
        connect_unit6(path);
        write_formatted(6, literal_only, one, 1);
      },
      testing::ExitedWithCode(60), "severe \\(60\\): infinite format loop, unit 6, file ");
  EXPECT_EXIT(
      {
        connect_unit6(path);
        write_formatted(6, integer, real, 1);
      },
      testing::ExitedWithCode(61), "severe \\(61\\): format/variable-type mismatch, unit 6, file ");
}

TEST(OutputStatementDeath, ReadOnlyFileIsRefusedBeforeAnyByte) {
  TempDir dir;
  // The folder must stay reachable after the child drops to an ordinary user.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  std::string path = dir.file("readonly.txt");
  write_file(path, "kept\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  OutValue one[] = {out_integer(1)};
  EXPECT_EXIT(
      {
        // Root may write anything: the check needs an ordinary user.
        if (geteuid() == 0 && setuid(65534) != 0) _exit(99);
        connect_unit6(path);
        write_formatted(6, FREQ, one, 1);
      },
      testing::ExitedWithCode(47), "severe \\(47\\): write to READONLY file, unit 6");
  // The refusal comes before any write, so the old content is untouched.
  EXPECT_EQ(read_file(path), "kept\r\n");
}

}  // namespace
