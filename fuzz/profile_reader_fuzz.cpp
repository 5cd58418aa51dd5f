// The profile file reader over any byte stream, through a real channel: the
// bytes become a file, unit 5 is connected to it, and one depth pass is made
// (header, then blocks, each searched and its sample written to the null
// device on unit 6), then the channel is rewound and the pass made again.
//
// The run-ending reads of the program would end this process, so the pass is
// made of the building blocks that report instead: the row read with status
// capture (as the program makes it) for every line, and the field
// conversions that the row conversion is built of.
//
// Checks, besides the sanitizers:
// - every line read through the channel is the line the text file rules give
//   for these bytes (records at LF, a CR before it dropped, a last line
//   without LF, a line of Ctrl-Z as the end), blank-padded to the buffer;
// - a row that converts is converted alike by the program's convert_node_row,
//   and alike by the reader's own road, where rows may wait to be settled;
// - the pass after the rewind reads exactly what the first pass read.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "profile/depth_search.h"
#include "profile/profile_reader.h"
#include "profile/series_writer.h"
#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "recordio/input/input.h"

using namespace depthseries;

namespace {

constexpr RecordLayout LINE_LAYOUT = make_layout("(A)");

// The records of the bytes by the text file rules: (text, is the Ctrl-Z end).
struct Line {
  std::string text;
  bool end_mark;
};

std::vector<Line> split_lines(const std::uint8_t* data, std::size_t size) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < size) {
    const void* lf = std::memchr(data + start, '\n', size - start);
    std::size_t end =
        lf ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - data) : size;
    std::string text(reinterpret_cast<const char*>(data + start), end - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines.push_back(Line{text, text == "\x1A"});
    start = end + 1;
  }
  return lines;
}

struct Trace {
  std::uint64_t hash = 1469598103934665603ull;
  void add(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
  }
  template <typename T>
  void add(const T& v) {
    add(&v, sizeof v);
  }
};

struct Pass {
  const std::vector<Line>& lines;
  std::size_t cursor = 0;  // the next line the channel should give
  Trace trace;

  // One line read with status capture into a text of n characters, checked
  // against the expected line. Returns 0 or kStatusEof.
  int read_line(char* buffer, int n) {
    std::memset(buffer, '#', static_cast<std::size_t>(n));
    int status = read_with_layout(kProfileUnit, LINE_LAYOUT, in_text(buffer, n), true);
    bool eof = cursor >= lines.size() || lines[cursor].end_mark;
    if (cursor < lines.size()) ++cursor;
    FUZZ_CHECK(status == (eof ? kStatusEof : kStatusOk), "line %zu: status %d", cursor, status);
    if (!eof) {
      std::string want = lines[cursor - 1].text.substr(0, static_cast<std::size_t>(n));
      want.resize(static_cast<std::size_t>(n), ' ');
      FUZZ_CHECK(std::memcmp(buffer, want.data(), want.size()) == 0, "line %zu read wrongly",
                 cursor);
      trace.add(buffer, static_cast<std::size_t>(n));
    }
    trace.add(status);
    return status;
  }
};

int integer_column(const char* line, int first, int last, std::int32_t* out) {
  int w = last - first + 1;
  return convert_integer_field(line + first - 1, static_cast<std::size_t>(w), w, out);
}

int real_column(const char* line, int first, int last, double* out) {
  return convert_free_form(line + first - 1, static_cast<std::size_t>(last - first + 1), out);
}

// The row's thirteen fields in the order of the program; 0 or the condition.
int convert_row(const char* line, NodeRow* row) {
  static const int INTEGERS[5][2] = {{2, 5}, {8, 10}, {14, 15}, {19, 20}, {23, 25}};
  std::int32_t* ints[5] = {&row->year, &row->day_of_year, &row->hour, &row->minute, &row->node_no};
  for (int k = 0; k < 5; ++k) {
    if (int c = integer_column(line, INTEGERS[k][0], INTEGERS[k][1], ints[k])) return c;
  }
  row->uscs[0] = line[28];
  row->uscs[1] = line[29];
  static const int REALS[6][2] = {{35, 40}, {43, 49}, {52, 61}, {64, 73}, {76, 85}, {88, 97}};
  double* reals[6] = {&row->depth, &row->grtemp,    &row->water,
                      &row->ice,   &row->water_ice, &row->vapour};
  for (int k = 0; k < 6; ++k) {
    if (int c = real_column(line, REALS[k][0], REALS[k][1], reals[k])) return c;
  }
  row->ft_flag = line[100];
  return 0;
}

bool same_row(const NodeRow& a, const NodeRow& b) {
  return a.year == b.year && a.day_of_year == b.day_of_year && a.hour == b.hour &&
         a.minute == b.minute && a.node_no == b.node_no && a.uscs[0] == b.uscs[0] &&
         a.uscs[1] == b.uscs[1] && std::memcmp(&a.depth, &b.depth, sizeof a.depth) == 0 &&
         std::memcmp(&a.grtemp, &b.grtemp, sizeof a.grtemp) == 0 &&
         std::memcmp(&a.water, &b.water, sizeof a.water) == 0 &&
         std::memcmp(&a.ice, &b.ice, sizeof a.ice) == 0 &&
         std::memcmp(&a.water_ice, &b.water_ice, sizeof a.water_ice) == 0 &&
         std::memcmp(&a.vapour, &b.vapour, sizeof a.vapour) == 0 && a.ft_flag == b.ft_flag;
}

ProfileBlock block;
// The same rows as the reader takes them (some pending until the block ends).
ProfileBlock taken;

void trace_sample(Trace& t, const DepthSample& s) {
  t.add(s.year);
  t.add(s.day_of_year);
  t.add(s.hour);
  t.add(s.minute);
  t.add(s.uscs);
  t.add(s.depth);
  t.add(s.grtemp);
  t.add(s.water);
  t.add(s.ice);
  t.add(s.water_ice);
  t.add(s.vapour);
  t.add(s.ft_flag);
}

// One depth pass; the trace holds everything it read and found.
std::uint64_t depth_pass(const std::vector<Line>& lines) {
  Pass p{lines, 0, Trace{}};
  std::memset(&block, 0, sizeof block);
  std::memset(&taken, 0, sizeof taken);
  char line[kProfileLineLength];
  char skipped[kProfileSkippedLineLength];
  if (p.read_line(line, kProfileLineLength) != 0) return p.trace.hash;
  ProfileHeader h{0, 0};
  int c = integer_column(line, 25, 28, &h.node_count);
  if (c == 0) c = integer_column(line, 40, 49, &h.freq_id);
  p.trace.add(c);
  if (c != 0 || h.node_count < 1 || h.node_count > kProfileBlockRows) return p.trace.hash;
  for (int k = 0; k < 2; ++k) {
    if (p.read_line(skipped, kProfileSkippedLineLength) != 0) return p.trace.hash;
  }
  write_series_header(kSeriesUnit, h.freq_id);
  for (;;) {
    for (int i = 1; i <= h.node_count; ++i) {
      if (p.read_line(line, kProfileLineLength) != 0) return p.trace.hash;
      NodeRow before = block.rows[i];
      c = convert_row(line, &block.rows[i]);
      p.trace.add(c);
      if (c != 0) return p.trace.hash;
      convert_node_row(line, &before);
      FUZZ_CHECK(same_row(before, block.rows[i]), "row %d converted differently", i);
      take_profile_row(line, &taken, i);
    }
    // The reader's own road, rows left pending and settled now: the same rows.
    for (int i = 1; i <= h.node_count; ++i) {
      settle_profile_row(&taken, i);
      FUZZ_CHECK(same_row(taken.rows[i], block.rows[i]), "pending row %d settled differently", i);
    }
    const NodeRow& top = block.rows[1];
    const NodeRow& bottom = block.rows[h.node_count];
    const double targets[] = {top.depth, bottom.depth, top.depth + (bottom.depth - top.depth) / 3,
                              0.5};
    for (double target : targets) {
      DepthSample s;
      bool found = find_depth_sample(block, h.node_count, target, &s);
      p.trace.add(found);
      if (found) {
        trace_sample(p.trace, s);
        write_depth_sample(kSeriesUnit, s);
      }
    }
  }
}

int file_fd = -1;
char file_path[64];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The channel's smallest buffer: inputs of a few kilobytes cross its end.
  set_channel_disk_buffer(kChannelBufferInitial);
  file_fd = memfd_create("profile", 0);
  if (file_fd < 0) {
    std::perror("memfd_create");
    std::abort();
  }
  std::snprintf(file_path, sizeof file_path, "/proc/self/fd/%d", file_fd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FUZZ_CHECK(ftruncate(file_fd, 0) == 0, "ftruncate");
  FUZZ_CHECK(pwrite(file_fd, data, size, 0) == static_cast<ssize_t>(size), "pwrite");
  std::vector<Line> lines = split_lines(data, size);

  open_channel(kProfileUnit, file_path, std::strlen(file_path), "old");
  open_channel(kSeriesUnit, "NUL", 3, "unknown");
  std::uint64_t first = depth_pass(lines);
  rewind_channel(kProfileUnit);
  std::uint64_t second = depth_pass(lines);
  FUZZ_CHECK(first == second, "the pass after the rewind read something else");
  close_channel(kSeriesUnit);
  close_channel(kProfileUnit);
  return 0;
}
