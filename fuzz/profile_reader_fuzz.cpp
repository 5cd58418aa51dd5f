// The program's profile reader over any byte stream, through a real
// channel: the bytes become a file, a unit other than the program's is
// connected to it, and the reader makes its passes on that unit: checked (the
// scripted form), again after a rewind, then unchecked (the dialogue). Each
// block is searched and its samples written to the null device.
//
// The reader ends the run where the file cannot be read (a bad field, a
// header it cannot use, a blank line with rows after it): a model of the
// pass, written here from the field conversions and the text file rules,
// says where that would be, and the reader is asked for the blocks before
// it only. Where the model says the pass ends, the reader must end it alike.
//
// Checks, besides the sanitizers:
// - the reader's header, blocks and rows (settled) are the model's, bit for
//   bit, and a row converts alike by convert_node_row;
// - the reader's end (whole, cut step, blank lines, row out of place), the
//   lines it leaves out, the row out of place and the last complete step are
//   the model's;
// - the pass after the rewind reads exactly what the first pass read.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/memory_file.h"
#include "fuzz/record_lines.h"
#include "profile/depth_search.h"
#include "profile/profile_reader.h"
#include "profile/series_writer.h"
#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "recordio/input/input.h"
#include "tests/support/profile_reference.h"

using namespace depthseries;

namespace {

constexpr int kFuzzUnit = 17;
constexpr int kFuzzSeriesUnit = 18;

// The records of the bytes by the text file rules, up to the end (the end of
// the bytes or a line of Ctrl-Z alone), and whether the last had no line end.
struct Lines {
  std::vector<std::string> text;
  bool last_unended = false;
};

Lines split_lines(const std::uint8_t* data, std::size_t size) {
  RecordLines records = split_record_lines(data, size);
  Lines lines;
  lines.last_unended = !records.unended.empty() && records.unended.back();
  lines.text = std::move(records.text);
  return lines;
}

// A line as an (A) read into 101 columns gives it: cut there, blank-padded.
std::string padded(const std::string& text) {
  std::string line = text.substr(0, std::min<std::size_t>(text.size(), kProfileLineLength));
  line.resize(kProfileLineLength, ' ');
  return line;
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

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

int integer_column(const char* line, int first, int last, std::int32_t* out) {
  int w = last - first + 1;
  return convert_integer_field(line + first - 1, static_cast<std::size_t>(w), w, out);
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

bool same_time(const StepTime& a, const NodeRow& b) {
  return a.year == b.year && a.day_of_year == b.day_of_year && a.hour == b.hour &&
         a.minute == b.minute;
}

// What the model says of one pass.
struct Model {
  bool header_usable = false;
  ProfileHeader header{0, 0};
  std::vector<std::vector<NodeRow>> blocks;  // rows 1..N of each complete block
  bool run_ends = false;                     // the reader would end the run in the block after them
  ProfileEnd end = ProfileEnd::kWhole;
  long long first_left_out = 0, last_line = 0;
  BlockMismatch mismatch{};
};

Model model_pass(const Lines& lines, bool checked) {
  Model m;
  const std::vector<std::string>& t = lines.text;
  if (t.size() < 3) return m;  // the header's read ends the run
  std::string line = padded(t[0]);
  int c = integer_column(line.c_str(), 25, 28, &m.header.node_count);
  if (c == 0) c = integer_column(line.c_str(), 40, 49, &m.header.freq_id);
  const int most = checked ? kProfileNodeNumberMax : kProfileBlockRows;
  if (c != 0 || m.header.node_count < 1 || m.header.node_count > most) return m;
  m.header_usable = true;
  const int n = m.header.node_count;
  static NodeRow rows[kProfileBlockRows + 1];  // slots keep their values from block to block
  std::memset(rows, 0, sizeof rows);
  std::size_t cursor = 3;
  std::size_t row_length = 0;
  RowAccelerator learnt = unlearnt_row_accelerator();
  for (;;) {
    long long first = static_cast<long long>(cursor) + 1;
    auto finish = [&](ProfileEnd end, std::size_t last) {
      m.end = end;
      m.first_left_out = first;
      m.last_line = static_cast<long long>(last);
      return m;
    };
    for (int i = 1; i <= n; ++i) {
      if (cursor == t.size())
        return finish(i == 1 ? ProfileEnd::kWhole : ProfileEnd::kCutStep, cursor);
      line = padded(t[cursor]);
      std::size_t counted = std::min<std::size_t>(t[cursor].size(), kProfileLineLength);
      bool unended = lines.last_unended && cursor + 1 == t.size();
      ++cursor;
      if (checked) {
        bool cut = unended && counted < row_length;
        row_length = counted;
        if (cut) {
          bool blank_end = i == 1 && blank(line);
          return finish(blank_end ? ProfileEnd::kBlankLines : ProfileEnd::kCutStep, cursor);
        }
      }
      NodeRow& row = rows[i];
      NodeRow alone = row;
      if (convert_row_integers_in_full(line.c_str(), &row) != 0) {
        m.run_ends = true;
        return m;
      }
      if (checked) {
        StepTime first_time{rows[1].year, rows[1].day_of_year, rows[1].hour, rows[1].minute};
        if (row.node_no != i || !same_time(first_time, row)) {
          if (blank(line)) {
            bool only_blank = true;
            for (std::size_t k = cursor; k < t.size(); ++k) only_blank &= blank(padded(t[k]));
            if (only_blank)
              return finish(i == 1 ? ProfileEnd::kBlankLines : ProfileEnd::kCutStep, t.size());
            m.run_ends = true;  // its blank depth has no value
            return m;
          }
          m.mismatch = BlockMismatch{static_cast<long long>(cursor),
                                     n,
                                     i,
                                     i > 1 ? first_time : StepTime{},
                                     row.node_no,
                                     {row.year, row.day_of_year, row.hour, row.minute}};
          m.end = ProfileEnd::kBlockMismatch;
          m.last_line = static_cast<long long>(cursor);
          return m;
        }
      }
      if (convert_row_rest_in_full(line.c_str(), &row) != 0) {
        m.run_ends = true;
        return m;
      }
      convert_node_row(line.c_str(), &alone, &learnt);
      FUZZ_CHECK(same_row(alone, row), "line %zu converted differently on its own", cursor);
    }
    m.blocks.emplace_back(rows + 1, rows + 1 + n);
  }
}

ProfileBlock block;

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

// One pass of the reader, as far as the model says it can go without ending
// the run; the trace holds everything it read and found.
std::uint64_t reader_pass(ProfileReader* reader, const Model& m) {
  Trace trace;
  block = ProfileBlock{};
  if (!m.header_usable) return trace.hash;
  ProfileHeader h = read_profile_header(reader);
  FUZZ_CHECK(h.node_count == m.header.node_count && h.freq_id == m.header.freq_id, "header %d %d",
             h.node_count, h.freq_id);
  trace.add(h);
  write_series_header(kFuzzSeriesUnit, h.freq_id);
  // The depth pass's road: fixed targets, each keeping its pair while the
  // reader says the node depths are those of the block before.
  double kept_targets[6] = {0.5, 0.1, 1.0, 0, 0, 0};
  int kept_pairs[6] = {};
  const std::vector<NodeRow>* before = nullptr;
  for (const std::vector<NodeRow>& rows : m.blocks) {
    FUZZ_CHECK(read_profile_block(reader, h.node_count, &block),
               "a block the model has is missing");
    if (before == nullptr) {
      FUZZ_CHECK(!reader->depths_as_before, "a pass's first block with depths as before");
      kept_targets[3] = block.rows[1].depth;
      kept_targets[4] = block.rows[h.node_count].depth;
      kept_targets[5] = (kept_targets[3] + kept_targets[4]) / 2;
    }
    if (reader->depths_as_before) {
      for (std::size_t i = 0; i < rows.size(); ++i)
        FUZZ_CHECK(std::memcmp(&rows[i].depth, &(*before)[i].depth, sizeof(double)) == 0,
                   "row %zu: a new depth where the reader says the depths are as before", i + 1);
    } else {
      for (int k = 0; k < 6; ++k)
        kept_pairs[k] = find_depth_bracket(block, h.node_count, kept_targets[k]);
    }
    for (int k = 0; k < 6; ++k) {
      DepthSample kept{}, searched{};
      if (kept_pairs[k] != 0) take_depth_sample(block, kept_pairs[k], kept_targets[k], &kept);
      bool found = find_depth_sample(block, h.node_count, kept_targets[k], &searched);
      FUZZ_CHECK(found == (kept_pairs[k] != 0), "target %d found on one road only", k);
      Trace a, b;
      trace_sample(a, kept);
      trace_sample(b, searched);
      FUZZ_CHECK(!found || a.hash == b.hash, "target %d sampled differently by its kept pair", k);
    }
    before = &rows;
    const NodeRow& top = block.rows[1];
    const NodeRow& bottom = block.rows[h.node_count];
    const double targets[] = {top.depth, bottom.depth, top.depth + (bottom.depth - top.depth) / 3,
                              0.5};
    for (double target : targets) {
      DepthSample s;
      bool found = find_depth_sample(block, h.node_count, target, &s);
      trace.add(found);
      if (found) {
        trace_sample(trace, s);
        write_depth_sample(kFuzzSeriesUnit, s);
      }
    }
    settle_profile_block(&block);
    for (int i = 1; i <= h.node_count; ++i) {
      const NodeRow& want = rows[static_cast<std::size_t>(i - 1)];
      FUZZ_CHECK(same_row(block.rows[i], want), "row %d read differently", i);
      trace.add(block.rows[i]);
    }
  }
  if (m.run_ends) return trace.hash;
  FUZZ_CHECK(!read_profile_block(reader, h.node_count, &block), "a block the model has not");
  FUZZ_CHECK(reader->end == m.end, "end %d, the model's %d", static_cast<int>(reader->end),
             static_cast<int>(m.end));
  FUZZ_CHECK(reader->line_number == m.last_line, "last line %lld, the model's %lld",
             reader->line_number, m.last_line);
  if (m.end == ProfileEnd::kCutStep || m.end == ProfileEnd::kBlankLines) {
    FUZZ_CHECK(reader->first_left_out == m.first_left_out, "left out from %lld, the model's %lld",
               reader->first_left_out, m.first_left_out);
  }
  if (reader->checks_blocks) {
    FUZZ_CHECK(reader->have_step == !m.blocks.empty(), "last step");
    if (!m.blocks.empty())
      FUZZ_CHECK(same_time(reader->last_step, m.blocks.back()[0]), "last step");
  }
  if (m.end == ProfileEnd::kBlockMismatch) {
    const BlockMismatch& a = reader->mismatch;
    const BlockMismatch& b = m.mismatch;
    FUZZ_CHECK(
        a.line == b.line && a.node_count == b.node_count && a.expected_node == b.expected_node &&
            a.found_node == b.found_node && std::memcmp(&a.found, &b.found, sizeof a.found) == 0 &&
            (a.expected_node == 1 || std::memcmp(&a.expected, &b.expected, sizeof a.expected) == 0),
        "row out of place at line %lld", a.line);
  }
  trace.add(reader->end);
  return trace.hash;
}

MemoryFile file;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The channel's smallest buffer: inputs of a few kilobytes cross its end.
  set_channel_disk_buffer(kChannelBufferInitial);
  file.make("profile");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  file.hold(data, size);
  Lines lines = split_lines(data, size);
  Model checked = model_pass(lines, true);
  Model unchecked = model_pass(lines, false);

  open_channel(kFuzzUnit, file.path, std::strlen(file.path), "old");
  open_channel(kFuzzSeriesUnit, "NUL", 3, "unknown");
  static ProfileReader scripted, dialogue;
  start_profile_reader(&scripted, kFuzzUnit, true);
  start_profile_reader(&dialogue, kFuzzUnit, false);
  std::uint64_t first = reader_pass(&scripted, checked);
  rewind_channel(kFuzzUnit);
  std::uint64_t second = reader_pass(&scripted, checked);
  FUZZ_CHECK(first == second, "the pass after the rewind read something else");
  rewind_channel(kFuzzUnit);
  reader_pass(&dialogue, unchecked);
  close_channel(kFuzzSeriesUnit);
  close_channel(kFuzzUnit);
  return 0;
}
