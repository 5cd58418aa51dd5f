// Reading a profile file on a connected unit: the header, then one block of
// node rows at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "profile/profile_types.h"
#include "profile/row_accelerator.h"
#include "profile/units.h"

namespace depthseries {

struct Channel;

// How a pass over the profile ended. The dialogue reads as the console
// program did: every block to the end of the file, a partial last block
// dropped without a word. The scripted form checks each block and tells a
// cut-off end from a whole file.
enum class ProfileEnd {
  kWhole,          // the file ended after a complete block
  kCutStep,        // it ended inside a block (a short block, a cut last row)
  kBlankLines,     // it ended in blank lines after a complete block
  kBlockMismatch,  // a row out of place: wrong node number or wrong time
};

// The time of a time step (the integers of its rows).
struct StepTime {
  std::int32_t year, day_of_year, hour, minute;
};

// A row that does not belong where it stands, for the diagnostic.
struct BlockMismatch {
  long long line;
  int node_count;     // the header's
  int expected_node;  // 1: the first node of a new step
  StepTime expected;  // the step of the block (unset for node 1)
  int found_node;
  StepTime found;
};

// What a reader keeps between its reads: one object per connected profile,
// owned by the pass that reads it.
struct ProfileReader {
  int unit;
  // A channel of the reader's own (open_own_channel), read in place of the
  // unit's: nullptr for the program's units.
  Channel* own;
  bool checks_blocks;  // the scripted form's block check and cut-off end
  // The line of the profile file last read (1 is the header line). A field
  // can fail only in the line just read (a waiting field was proven
  // convertible), so this is the line a bad field is shown with.
  long long line_number;
  // What the rows read so far have shown of the columns' shapes.
  RowAccelerator accelerator;
  // The checks' state: the length (at most kProfileLineLength) of the row
  // line read last, the line that started the block being read, and the
  // last complete step.
  std::size_t row_length;
  long long block_first_line;
  bool have_step;
  StepTime last_step;
  // Set when a pass ends: how, the lines left out of a cut-off end
  // (first_left_out..line_number), and the row out of place.
  ProfileEnd end;
  long long first_left_out;
  BlockMismatch mismatch;
  // The header line (only its first 101 characters are ever written: the
  // rest stays NUL) and line 2 (its 120 characters, then NUL), which the
  // header points at; line 3 and the lines looked at past a blank one go to
  // a text of their own.
  char header_line[kRowLineBytes];
  char second_line[kProfileSkippedLineLength + 1];
  char skipped_line[kProfileSkippedLineLength];
  // The profile channel while a block is read: one statement holds it for
  // the whole block (released before anything that ends the run).
  Channel* held;
  // Whether the waiting fields that fit the row shape are proven to convert
  // by a look at a few bytes (real_plan_proof): those in comma_at (offsets
  // into the row line), which must not hold a comma. Else each field's
  // exact check proves it.
  bool waiting_proof;
  int comma_count;
  int comma_at[2 * kWaitingFields];
  // Texts met before and what they converted to. A text converts to the
  // same value wherever it stands, so a row whose bytes equal them takes
  // the value without converting (and cannot fail). Unused entries hold
  // line ends, which no row line contains.
  //  - the time columns 2-21, and the four integers they gave;
  //  - columns 22-25 of a row whose node number converted to i;
  //  - columns 35-42 of row i's depth (a number that fitted the shape).
  std::uint64_t time_text[3];
  StepTime time_value;
  std::uint32_t node_text[kProfileBlockRows + 1];
  std::uint64_t depth_text[kProfileBlockRows + 1];
  double depth_value[kProfileBlockRows + 1];
  // Set by read_profile_block: the block just read has, row for row, the
  // depths of the block this pass read before it, bit for bit, so what was
  // found among them holds again. It holds when every depth of the block
  // was taken by its text met before (depth_value unchanged) and every
  // depth of the block before was in depth_value at its end (depths_kept).
  // Never for a pass's first block. depths_converted and depths_unkept are
  // the block's own: a depth converted, one not kept in depth_value.
  bool depths_as_before;
  bool depths_kept;
  bool depths_converted;
  bool depths_unkept;
};

// The largest node number the node column (3 columns) holds: the scripted
// form checks every row's number, so a header asking for more nodes could
// never be read whole and is refused at once. The dialogue reads up to a
// block's rows, as it does not check the numbers.
constexpr int kProfileNodeNumberMax = 999;

// A reader of `unit`, nothing learnt; checks_blocks for the scripted form.
void start_profile_reader(ProfileReader* reader, int unit, bool checks_blocks);

// A reader of a channel of its caller's own (open_own_channel), which
// `unit` names in its diagnostics; the caller closes the channel.
void start_own_profile_reader(ProfileReader* reader, Channel* own, int unit, bool checks_blocks);

// Reads line 1 (node count, frequency identifier) and skips lines 2 and 3
// (line 2 is kept: the header points at it and at line 1).
// A node count the block cannot hold (above 1000, or below 1) ends the run;
// with checks_blocks, so does one above kProfileNodeNumberMax.
// Starts a pass: the checks and the end begin afresh.
ProfileHeader read_profile_header(ProfileReader* reader);

// Fills rows 1..node_count from the next node_count lines. Returns false at
// the end of the pass (the block is then incomplete and must not be used):
// reader->end says why. A row may be left pending: its depth is there, its
// other fields are converted by settle_profile_row when they are needed. A
// row that would fail ends the run as the full conversion does, in the
// order of its fields.
//
// With checks_blocks, every row must have node number i and the time of
// row 1, else the pass ends with kBlockMismatch (the row is not converted
// past its integers). The file's end inside a block, a last line without a
// line end that is shorter than the row before it (cut, even where its
// fields convert), and blank lines up to the end are a cut-off end
// (kCutStep, kBlankLines); a blank line with more rows after it fails as
// its blank fields do.
bool read_profile_block(ProfileReader* reader, int node_count, ProfileBlock* block);

// Converts the fields of row i that are still pending (none: nothing to do).
void settle_profile_row(ProfileBlock* block, int i);
// Converts every pending row: for the outputs that look at every node.
void settle_profile_block(ProfileBlock* block);

}  // namespace depthseries
