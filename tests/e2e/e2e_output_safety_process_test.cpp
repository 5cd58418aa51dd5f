// The scripted form against the faults that threaten its outputs: a name that
// reaches the profile or another output by another spelling, standard streams
// closed at start, a reader that leaves a pipe early, FIFOs as targets, a
// crash while drawing, and dates of years 0 and below.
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

std::string program() { return program_argv()[0]; }

// A shell line run in dir, with $D the program and $P a profile beside it.
ChildResult shell(const std::string& dir, const std::string& line, int timeout = 30) {
  ChildOptions o;
  o.cwd = dir;
  o.timeout_seconds = timeout;
  o.env = {"D=" + program()};
  return run_child({"/bin/bash", "-c", line}, StdinSource::bytes(""), o);
}

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Whether this build draws pictures (the plotting library is optional).
bool pictures_built() {
  TempDir d;
  ChildResult r = shell(d.path(), "$D --plot section:x.png nothing.txt");
  return r.err.find("not available") == std::string::npos;
}

class OutputSafety : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override {
    // POSIX files: FIFOs, symlinks, closed descriptors, SIGPIPE, a shell.
    if (testing_another_build()) GTEST_SKIP() << "POSIX file and signal behaviour";
    write_file(dir.file("p.txt"), long_profile(20000));
  }
};

// Faults 1 and 6: the same file by another spelling, a symlink, the default
// name of another output or standard output twice: refused before anything is
// opened, the profile untouched.
TEST_F(OutputSafety, SameFileBySpellingIsRefused) {
  ASSERT_EQ(symlink("p.txt", dir.file("pic.png").c_str()), 0);
  ASSERT_EQ(mkdir(dir.file("d").c_str(), 0777), 0);
  const std::string profile = read_file(dir.file("p.txt"));
  const char* lines[] = {
      "$D --format csv -d 0.5 --output ./p.txt p.txt",
      "$D --format csv -d 0.5 --output \"$PWD/p.txt\" p.txt",
      "cp p.txt d/p.csv && $D --format csv -d 0.5 -o ./d d/p.csv",
      "$D -d 0.5:./o.txt --thaw o.txt p.txt",
      "$D --format csv -d 0.5 --output ./o.csv --thaw o.csv p.txt",
      "$D --format csv -d 0.5 --output - --thaw /dev/stdout p.txt",
      "$D --format csv -d 0.5 --output ./d/../x.csv --active-layer x.csv p.txt",
      "$D --plot section:pic.png p.txt",
      "$D -d 0.5 --plot section:x.png --plot trumpet:./x.png p.txt",
  };
  const bool pictures = pictures_built();
  for (const char* line : lines) {
    if (!pictures && std::string(line).find("--plot") != std::string::npos) continue;
    ChildResult r = shell(dir.path(), line);
    EXPECT_EQ(low_byte(r.status), 3) << line << "\n" << r.err;
    EXPECT_TRUE(r.err.find("write the same file") != std::string::npos ||
                r.err.find("overwrite the profile file") != std::string::npos)
        << line << "\n"
        << r.err;
    EXPECT_EQ(read_file(dir.file("p.txt")), profile) << line;
    EXPECT_FALSE(file_exists(dir.file("o.txt")) || file_exists(dir.file("x.csv"))) << line;
  }
}

// Fault 9: with standard output closed at start, the NetCDF library gets a
// file of its own, not descriptor 1.
TEST_F(OutputSafety, ClosedStandardStreamsTakeNoFile) {
  if (!have("ncdump")) GTEST_SKIP() << "needs ncdump, not installed (apt-get install netcdf-bin)";
  ChildResult r = shell(dir.path(),
                        "$D --format netcdf -d 0.5 --output x.nc --thaw t.csv p.txt >&- 2>e.txt; "
                        "echo $?; ncdump -h x.nc >/dev/null && echo readable");
  if (read_file(dir.file("e.txt")).find("not available") != std::string::npos)
    GTEST_SKIP() << "needs the NetCDF format, which this build left out (libnetcdf-dev)";
  EXPECT_EQ(r.out, "0\nreadable\n") << read_file(dir.file("e.txt"));
}

// Fault 7: a reader that leaves early is a write error (38) on that file;
// every other file still gets the records gathered before it.
TEST_F(OutputSafety, BrokenPipeEndsThroughTheUsualPath) {
  ChildResult ref = shell(dir.path(), "$D -d 0.5:ref.txt p.txt");
  ASSERT_EQ(ref.status, 0) << ref.err;
  const std::string complete = read_file(dir.file("ref.txt"));
  write_file(dir.file("b.txt"), "OLD\n");
  ChildResult r = shell(dir.path(),
                        "$D -d 0.5:/dev/stdout -d 0.5:b.txt p.txt 2>e.txt | head -c 3000 "
                        ">/dev/null; echo ${PIPESTATUS[0]}");
  EXPECT_EQ(r.out, "38\n") << read_file(dir.file("e.txt"));
  EXPECT_NE(read_file(dir.file("e.txt")).find("severe (38)"), std::string::npos);
  // The reader took 3000 bytes: some twenty-five records went to the pipe,
  // and as many, less one at most, to b.txt.
  std::string b = read_file(dir.file("b.txt"));
  EXPECT_GT(b.size(), std::size_t{2000});
  EXPECT_EQ(complete.compare(0, b.size(), b), 0) << "not a prefix of whole records";
  EXPECT_EQ(b.substr(b.size() - 2), "\r\n");
}

// Faults 8 and 13: a CSV to a FIFO or to a pipe through /dev/stdout is
// streamed write-only, so a reader that leaves ends the run; a picture to a
// FIFO is streamed too, opened once, to its reader.
TEST_F(OutputSafety, FifoTargetsNeverHang) {
  ASSERT_EQ(mkfifo(dir.file("c.fifo").c_str(), 0666), 0);
  ChildResult r = shell(dir.path(),
                        "(head -c 100 c.fifo >/dev/null &); "
                        "$D --format csv -d 0.5 --output c.fifo p.txt 2>/dev/null; echo $?",
                        20);
  ASSERT_FALSE(r.timed_out) << "CSV to a FIFO hung";
  EXPECT_EQ(r.out, "38\n");
  r = shell(dir.path(),
            "$D --format csv -d 0.5 --output /dev/stdout p.txt 2>/dev/null | head -1 >/dev/null; "
            "echo ${PIPESTATUS[0]}",
            20);
  ASSERT_FALSE(r.timed_out) << "CSV to /dev/stdout hung";
  EXPECT_EQ(r.out, "38\n");
  if (!pictures_built()) return;
  ASSERT_EQ(mkfifo(dir.file("f.png").c_str(), 0666), 0);
  r = shell(dir.path(), "(cat f.png >got.png &); $D --plot section:f.png p.txt; echo $?; sleep 0.2",
            20);
  ASSERT_FALSE(r.timed_out) << "picture to a FIFO hung";
  EXPECT_EQ(r.out, "0\n");
  std::string got = read_file(dir.file("got.png"));
  ASSERT_GT(got.size(), 8u);
  EXPECT_EQ(got.compare(0, 4, "\x89PNG"), 0);
  EXPECT_EQ(got.compare(got.size() - 8, 8, std::string("IEND\xae\x42\x60\x82", 8)), 0);
}

// Fault 11: a crash in a library while drawing loses no depth series
// record: the files are complete before the first picture is drawn.
TEST_F(OutputSafety, DepthSeriesCompleteBeforeDrawing) {
  if (!pictures_built()) GTEST_SKIP() << "no pictures in this build";
  write_file(dir.file("big.txt"), long_profile(400000));
  ChildResult ref = shell(dir.path(), "$D -d 0.5:ref.txt big.txt");
  ASSERT_EQ(ref.status, 0) << ref.err;
  const std::string complete = read_file(dir.file("ref.txt"));
  ChildOptions o;
  o.cwd = dir.path();
  LiveChild child(program_argv({"-d", "0.5:a.txt", "--plot", "section:s.png", "--plot",
                                "series:t.png", "big.txt"}),
                  o);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  struct stat st;
  while (std::chrono::steady_clock::now() < deadline &&
         !(stat(dir.file("a.txt").c_str(), &st) == 0 &&
           static_cast<std::size_t>(st.st_size) == complete.size()))
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  // A crash as a library's: no handler of ours runs.
  child.send_signal(SIGSEGV);
  ChildResult r = child.finish();
  // Killed while drawing (a sanitizer's runtime takes SIGSEGV itself and
  // exits with 1 instead of 139).
  EXPECT_NE(r.status, 0) << "the run had ended before the drawing";
  EXPECT_EQ(read_file(dir.file("a.txt")), complete);
}

// Fault 12: years 0 and below on the proleptic Gregorian calendar, in ISO
// 8601 (expanded years outside 0..9999), and a NetCDF time a CF reader
// decodes to the same instants.
TEST_F(OutputSafety, DatesOfYearZeroAndBelow) {
  std::vector<RowText> example = example_rows();
  std::vector<RowText> rows;
  const char* steps[][2] = {{"-100", "60"}, {"0", "1"}, {"1500", "1"}, {"2000", "1"}};
  for (const auto& s : steps) {
    for (int j = 1; j <= 2; ++j) {
      RowText row = example[static_cast<std::size_t>(j)];
      row.year = s[0];
      row.day = s[1];
      row.hour = "0";
      row.minute = "0";
      row.node = std::to_string(j);
      rows.push_back(row);
    }
  }
  write_file(dir.file("old.txt"), profile_text(2, 15, rows));
  ChildResult r = shell(dir.path(), "$D --format csv -d 0.5 --output - old.txt | cut -d, -f1");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "time\n-00100-03-01T00:00\n0000-01-01T00:00\n1500-01-01T00:00\n"
            "2000-01-01T00:00\n");
  if (!have("ncdump")) return;
  r = shell(dir.path(), "$D --format netcdf -d 0.5 --output t.nc old.txt");
  if (r.err.find("not available") != std::string::npos) return;
  ASSERT_EQ(r.status, 0) << r.err;
  r = shell(dir.path(),
            "/usr/bin/python3 -c 'import netCDF4,cftime; v=netCDF4.Dataset(\"t.nc\")[\"time\"]; "
            "print(v.calendar); print(v.units); "
            "[print(d.strftime(\"%Y-%m-%d\")) for d in "
            "cftime.num2date(v[:], v.units, calendar=v.calendar)]'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "proleptic_gregorian\nminutes since -0100-01-01 00:00:00\n"
            "-0100-03-01\n0000-01-01\n1500-01-01\n2000-01-01\n");
}

}  // namespace
