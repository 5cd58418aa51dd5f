/*
 * Gives callers outside the program a profile reader that reports failures as values instead of
 * ending the run. open stores the path and lets reopen check the file's compression and read the
 * header. index, read_rows and read_samples each run inside READER_CALL, so any RecordFailureError
 * thrown below them is stored by fail_with, the channel is closed, and the reader refuses further
 * calls until open is called again. Each of them first calls go_to_step, which places the channel
 * at a step, and then pulls whole blocks through next_block. next_step_ and at_end_ track where
 * the channel stands between calls.
 */
#include "profile/reader_api.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "profile/calendar.h"
#include "profile/depth_search.h"
#include "profile/units.h"
#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"

namespace depthseries {

namespace {

// The scripted form's statuses for the failures it words itself.
constexpr int kBlockMismatchStatus = 5;
constexpr int kUnreadableCompressionStatus = 7;

// A failure the program words itself: its line, as the scripted form writes it.
RecordFailure own_words(int status, const char* text, long long line) {
  // Value-initialised so that line stays 0 when the caller has no line, and fail_with then fills
  // in the reader's current line.
  RecordFailure f{};
  f.status = status;
  f.line = line;
  // The text gets the diagnostic tag in front and a line end after it, as the scripted form writes
  // its lines.
  std::snprintf(f.text, sizeof f.text, "%s: %s\n", kDiagnosticTag, text);
  return f;
}

// The scripted form's line for a row out of place (its run ends with it).
void describe_mismatch(const ProfileReader& reader, char* line, std::size_t size) {
  const BlockMismatch& m = reader.mismatch;
  char found[kIsoTimeMax], expected[kIsoTimeMax], where[kIsoTimeMax + 40];
  format_iso_time(found, m.found.year, m.found.day_of_year, m.found.hour, m.found.minute);
  // An expected node of 1 means the block had not started, so the expected time is unset and is
  // not formatted.
  if (m.expected_node == 1) {
    std::snprintf(where, sizeof where, "node 1 of a new step");
  } else {
    format_iso_time(expected, m.expected.year, m.expected.day_of_year, m.expected.hour,
                    m.expected.minute);
    std::snprintf(where, sizeof where, "node %d of the step %s", m.expected_node, expected);
  }
  ChannelName name = channel_name(reader.own);
  std::snprintf(line, size,
                "%s, line %lld: node %d of the step %s where %s was expected: does the header's "
                "node count (%d) match the file?",
                name.text, m.line, m.found_node, found, where, m.node_count);
}

}  // namespace

ProfileFileReader::ProfileFileReader() = default;

ProfileFileReader::~ProfileFileReader() { close(); }

void ProfileFileReader::close() {
  close_own_channel(channel_);
  // Reset so that a later close from fail_with, the destructor or reopen never gets a channel that
  // was already closed.
  channel_ = nullptr;
}

void ProfileFileReader::fail_with(const RecordFailure& failure) {
  failure_ = failure;
  if (failure_.line == 0 && reader_ != nullptr) failure_.line = reader_->line_number;
  failed_ = true;
  // Once failed_ is set, every READER_CALL returns false at once until open clears it.
  close();
}

// Every call runs its statements in library mode: the first failure comes
// back here as a value, the file is closed and the reader stays failed.
#define READER_CALL(body)                                                    \
  do {                                                                       \
    if (failed_) return false;                                               \
    LibraryCaller library;                                                   \
    try {                                                                    \
      body;                                                                  \
    } catch (const RecordFailureError& e) {                                  \
      fail_with(e.failure());                                                \
      return false;                                                          \
    } catch (const std::bad_alloc&) {                                        \
      fail_with(own_words(1, "out of memory while reading the profile", 0)); \
      return false;                                                          \
    }                                                                        \
  } while (false)

// Rewinds by opening the file again: at_end_ and next_step_ start afresh, and the header read
// starts a new pass with fresh checks.
bool ProfileFileReader::reopen() {
  close();
  at_end_ = false;
  next_step_ = 0;
  channel_ = open_own_channel(kProfileUnit, path_.c_str());
  Compression c = read_decompressed_on(begin_own_statement(channel_));
  end_statement(channel_);
  // A compression that is present but not built in fails with status 7 before any header is read.
  if (c != Compression::kNone && !compression_built_in(c)) {
    char line[kChannelNameMax + 200];
    std::snprintf(line, sizeof line,
                  "%s: looks %s-compressed, which this build cannot read: decompress it first",
                  path_.c_str(), compression_name(c));
    fail_with(own_words(kUnreadableCompressionStatus, line, 0));
    return false;
  }
  start_own_profile_reader(reader_.get(), channel_, kProfileUnit, true);
  header_ = read_profile_header(reader_.get());
  return true;
}

bool ProfileFileReader::open(const char* path) {
  close();
  // Clearing the earlier failure here is what lets a failed reader be opened again, because
  // READER_CALL returns false at once while failed_ is set.
  failed_ = false;
  failure_ = RecordFailure{};
  READER_CALL({
    path_ = path;
    if (reader_ == nullptr) reader_.reset(new ProfileReader{});
    if (block_ == nullptr) block_.reset(new ProfileBlock{});
    return reopen();
  });
}

std::string ProfileFileReader::first_line() const {
  // The header points into the reader's own lines, which the string copies. Before a header has
  // been read the result is empty.
  return header_.first_line != nullptr ? std::string(header_.first_line) : std::string();
}

std::string ProfileFileReader::second_line() const {
  return header_.second_line != nullptr ? std::string(header_.second_line) : std::string();
}

ProfileEnd ProfileFileReader::end() const {
  return reader_ != nullptr ? reader_->end : ProfileEnd::kWhole;
}

// The next block into block_; false at the file's end (a row out of place
// throws its failure, as the scripted form ends its run with it).
bool ProfileFileReader::next_block() {
  // at_end_ stays set until reopen clears it, so once the file's end is met every later call gets
  // false without reading.
  if (at_end_) return false;
  if (read_profile_block(reader_.get(), header_.node_count, block_.get())) {
    ++next_step_;
    return true;
  }
  at_end_ = true;
  // Only a row out of place is a failure. A cut-off end just returns false, and end() reports its
  // kind.
  if (reader_->end == ProfileEnd::kBlockMismatch) {
    char line[kChannelNameMax + 400];
    describe_mismatch(*reader_, line, sizeof line);
    throw RecordFailureError(own_words(kBlockMismatchStatus, line, reader_->mismatch.line));
  }
  return false;
}

// Stands the channel at the first row of step `first`: from the start again
// when it is past it, then the rows before it passed over as lines.
bool ProfileFileReader::go_to_step(long long first) {
  // Only going backwards reopens the file. For example, with next_step_ at 5 and first at 2, the
  // file is opened again and steps 0 and 1 are passed over.
  if (first < next_step_ && !reopen()) return false;
  while (next_step_ < first && !at_end_) {
    Channel* ch = begin_own_statement(channel_);
    // Each step passed over is node_count raw lines with no conversion, read in one statement.
    for (int i = 0; i < header_.node_count; ++i) {
      const char* text;
      std::size_t length;
      int status = read_record(ch, &text, &length);
      // An end inside the skipped steps leaves next_step_ short of first, and the next next_block
      // call returns false at once.
      if (status == kStatusEof) {
        at_end_ = true;
        break;
      }
      if (status != kStatusOk) fail_statement(ch, status);
      // Counting the passed lines keeps later diagnostics and index line numbers right.
      ++reader_->line_number;
    }
    end_statement(ch);
    if (!at_end_) ++next_step_;
  }
  // The block before is not the one read last: no depths carry over.
  reader_->depths_kept = false;
  return true;
}

bool ProfileFileReader::index(ProfileIndex* index) {
  READER_CALL({
    *index = ProfileIndex{};
    if (!go_to_step(0)) return false;
    const int n = header_.node_count;
    for (;;) {
      // Taken before the block is read, so the offset and line are those of the block's first row.
      long long offset = own_channel_offset(channel_);
      long long line = reader_->line_number + 1;
      if (!next_block()) break;
      const NodeRow& row = block_->rows[1];
      index->steps.push_back(
          ProfileStep{offset, line, StepTime{row.year, row.day_of_year, row.hour, row.minute}});
      // A new depth set is stored only when some node's depth differs bit for bit from the last
      // stored set, and the first step always stores one. For example, if steps 0 to 2 share
      // depths and step 3 differs, depth_steps becomes {0, 3} and depths holds 2·n values.
      bool same = !index->depth_steps.empty();
      const double* before = same ? &index->depths[index->depths.size() - n] : nullptr;
      for (int i = 1; same && i <= n; ++i)
        same = std::memcmp(&before[i - 1], &block_->rows[i].depth, sizeof(double)) == 0;
      if (!same) {
        index->depth_steps.push_back(static_cast<long long>(index->steps.size()) - 1);
        for (int i = 1; i <= n; ++i) index->depths.push_back(block_->rows[i].depth);
      }
    }
    index->end = reader_->end;
    return true;
  });
}

bool ProfileFileReader::read_rows(long long first, long long count, NodeRow* rows,
                                  long long* read) {
  *read = 0;
  READER_CALL({
    if (!go_to_step(first)) return false;
    const int n = header_.node_count;
    while (*read < count && next_block()) {
      // Pending rows have only their depth converted, and this call promises every field
      // converted.
      settle_profile_block(block_.get());
      // Rows 1 to n of the block are contiguous, so step s lands at rows[s·n] onward.
      std::memcpy(rows + *read * n, &block_->rows[1],
                  sizeof(NodeRow) * static_cast<std::size_t>(n));
      ++*read;
    }
    return true;
  });
}

bool ProfileFileReader::read_samples(long long first, long long count, const double* depths,
                                     int depth_count, DepthSample* samples, bool* found,
                                     long long* read) {
  *read = 0;
  READER_CALL({
    if (!go_to_step(first)) return false;
    const int n = header_.node_count;
    while (*read < count && next_block()) {
      for (int k = 0; k < depth_count; ++k) {
        const long long at = *read * depth_count + k;
        // j is the node that brackets the depth, and 0 means none; in that case found is false and
        // the sample is left as it was.
        const int j = find_depth_bracket(*block_, n, depths[k]);
        found[at] = j != 0;
        if (j != 0) take_depth_sample(*block_, j, depths[k], &samples[at]);
      }
      ++*read;
    }
    return true;
  });
}

}  // namespace depthseries
