#include "profile/profile_reader.h"

#include <cstdio>
#include <cstring>

#include "profile/row_accelerator.h"
#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"
#include "recordio/input/input.h"

namespace depthseries {

namespace {

constexpr RecordLayout kLineLayout = make_layout("(A)");

// The row shape covers columns 2 to 97: the fields are placed from column 2.
constexpr int kShapeFirstColumn = 2;
static_assert(kShapeFirstColumn - 1 + kLineShapeBytes <= kProfileLineLength);
static_assert(kProfileLineLength + 16 <= kRowLineBytes);

// The header line (only its first 101 characters are ever written: the rest
// stays NUL); lines 2 and 3 go to a text of their own that is never looked at.
char header_line[kRowLineBytes];
char skipped_line[kProfileSkippedLineLength];

// What the rows read so far have shown of the columns' shapes. The rows of
// convert_node_row learn in one of their own: a plan they changed would no
// longer convert the pending rows of the reader's blocks.
RowAccelerator accelerator = unlearnt_row_accelerator();
RowAccelerator single_row_accelerator = unlearnt_row_accelerator();

// The line of the profile file last read (1 is the header line). A field can
// fail only in the line just read (a waiting field was proven convertible),
// so this is the line a bad field is shown with.
long long line_number = 0;

// The diagnostic of a field that does not convert names only the internal
// record: the line before it names the profile file, the line, the columns
// and the text.
[[noreturn]] FIELD_QUICK_APART void fail_field(int cond, const char* internal_name,
                                               const char* field, int first, int w,
                                               const char* what) {
  Channel* ch = begin_statement(kProfileUnit);
  ChannelName name = channel_name(ch);
  end_statement(ch);
  char note[700];
  std::snprintf(note, sizeof note, "%s, line %lld, columns %d-%d (\"%.*s\"): %s", name.text,
                line_number, first, first + w - 1, w, field, what);
  raise_severe_with_note(cond, kUnitInternal, internal_name, note);
}

// A field the quick road leaves: the full conversion decides, and reports.
FIELD_QUICK_APART void integer_field_in_full(const char* field, int first, int w,
                                             std::int32_t* out) {
  int cond = convert_integer_field(field, static_cast<std::size_t>(w), w, out);
  if (cond != 0) fail_field(cond, kNameInternalFormatted, field, first, w, "not an integer");
}

FIELD_QUICK_APART void real_field_in_full(const char* field, int first, int w, double* out) {
  int cond = convert_free_form(field, static_cast<std::size_t>(w), out);
  if (cond != 0)
    fail_field(cond, kNameInternalFreeForm, field, first, w,
               cond == kCondEndOfFile ? "no value" : "not a number");
}

// Column ranges are 1-based and inclusive, as the file format gives them.
template <int FIRST, int LAST, int PLAN>
FIELD_QUICK_INLINE void integer_column(const char* line, const std::uint64_t misfits[2],
                                       RowAccelerator* acc, std::int32_t* out) {
  constexpr int W = LAST - FIRST + 1;
  constexpr int AT = FIRST - kShapeFirstColumn;
  const char* shaped = line + kShapeFirstColumn - 1;
  if (!quick_integer_column<AT, W>(shaped, misfits, &acc->integer_plans[PLAN], &acc->shape, out)) {
    integer_field_in_full(line + FIRST - 1, FIRST, W, out);
  }
}

template <int FIRST, int LAST, int PLAN>
FIELD_QUICK_INLINE void real_column(const char* line, const std::uint64_t misfits[2],
                                    RowAccelerator* acc, double* out) {
  constexpr int W = LAST - FIRST + 1;
  constexpr int AT = FIRST - kShapeFirstColumn;
  const char* shaped = line + kShapeFirstColumn - 1;
  if (!quick_real_column<AT, W>(shaped, misfits, &acc->real_plans[PLAN], &acc->shape, out)) {
    real_field_in_full(line + FIRST - 1, FIRST, W, out);
  }
}

template <int FIRST, int LAST, int PLAN>
FIELD_QUICK_INLINE bool real_converts(const char* line, const RowAccelerator& acc) {
  return real_column_converts<FIRST - kShapeFirstColumn, LAST - FIRST + 1>(
      line + kShapeFirstColumn - 1, acc.real_plans[PLAN]);
}

// The bytes of the thirteen fields in the misfits of a row.
template <int FIRST, int LAST>
constexpr std::uint64_t column_bits(int half) {
  return field_bits(FIRST - kShapeFirstColumn, LAST - FIRST + 1, half);
}
// The five real fields after the depth: the ones whose conversion may wait.
// The integers (a few operations each, and their columns change shape from
// row to row within a block: 9 to 10) and the depth (the search needs it)
// are converted as each row is read.
constexpr std::uint64_t waiting_field_bits(int half) {
  return column_bits<43, 49>(half) | column_bits<52, 61>(half) | column_bits<64, 73>(half) |
         column_bits<76, 85>(half) | column_bits<88, 97>(half);
}

// Whether every waiting field of the row converts by its plan: each fits the
// shape and passes its exact check, so it converts without a failure.
FIELD_QUICK_INLINE bool waiting_fields_convert(const char* line, const std::uint64_t misfits[2],
                                               const RowAccelerator& acc) {
  if (((misfits[0] & waiting_field_bits(0)) | (misfits[1] & waiting_field_bits(1))) != 0) {
    return false;
  }
  return real_converts<43, 49, 1>(line, acc) && real_converts<52, 61, 2>(line, acc) &&
         real_converts<64, 73, 3>(line, acc) && real_converts<76, 85, 4>(line, acc) &&
         real_converts<88, 97, 5>(line, acc);
}

// The fields of a row after its depth, in the order the format gives them.
FIELD_QUICK_INLINE void convert_after_depth(const char* line, const std::uint64_t misfits[2],
                                            RowAccelerator* acc, NodeRow* row) {
  real_column<43, 49, 1>(line, misfits, acc, &row->grtemp);
  real_column<52, 61, 2>(line, misfits, acc, &row->water);
  real_column<64, 73, 3>(line, misfits, acc, &row->ice);
  real_column<76, 85, 4>(line, misfits, acc, &row->water_ice);
  real_column<88, 97, 5>(line, misfits, acc, &row->vapour);
}

FIELD_QUICK_INLINE void convert_before_depth(const char* line, const std::uint64_t misfits[2],
                                             RowAccelerator* acc, NodeRow* row) {
  integer_column<2, 5, 0>(line, misfits, acc, &row->year);
  integer_column<8, 10, 1>(line, misfits, acc, &row->day_of_year);
  integer_column<14, 15, 2>(line, misfits, acc, &row->hour);
  integer_column<19, 20, 3>(line, misfits, acc, &row->minute);
  integer_column<23, 25, 4>(line, misfits, acc, &row->node_no);
}

// The header fields, once a pass: straight to the full conversion.
void header_column(const char* line, int first, int last, std::int32_t* out) {
  integer_field_in_full(line + first - 1, first, last - first + 1, out);
}

// The thirteen fields of a padded row line, in the order the format gives
// them: the first that fails decides the diagnostic.
void convert_padded_row(const char* line, RowAccelerator* acc, NodeRow* row) {
  std::uint64_t misfits[2];
  line_shape_misfits(line + kShapeFirstColumn - 1, acc->shape, misfits);
  convert_before_depth(line, misfits, acc, row);
  row->uscs[0] = line[28];
  row->uscs[1] = line[29];
  real_column<35, 40, 0>(line, misfits, acc, &row->depth);
  convert_after_depth(line, misfits, acc, row);
  row->ft_flag = line[100];
}

// A pending row's waiting fields. They fitted the shape when the row was
// read, and no plan of theirs has changed since (a row that changes one
// first settles every pending row): the plans convert them as they would
// have then.
void settle_row(ProfileBlock* block, int i, RowAccelerator* acc) {
  const std::uint64_t fitting[2] = {0, 0};
  const char* line = block->lines[block->line_of[i]];
  convert_after_depth(line, fitting, acc, &block->rows[i]);
  block->pending[i] = false;
  --block->pending_count;
}

void settle_every_row(ProfileBlock* block, RowAccelerator* acc) {
  if (block->pending_count == 0) return;
  for (int i = 1; i <= kProfileBlockRows; ++i)
    if (block->pending[i]) settle_row(block, i, acc);
}

// Each slot keeps a line of its own, and one more takes the next line read.
void number_lines(ProfileBlock* block) {
  if (block->lines_numbered) return;
  for (int i = 0; i <= kProfileBlockRows; ++i) block->line_of[i] = static_cast<std::uint16_t>(i);
  block->spare = kProfileBlockRows + 1;
  block->lines_numbered = true;
}

// Row i from the line in the block's spare line. Its integers and its depth
// are converted at once, in the order of the fields (any failure among them
// is the row's first). When the five fields after the depth then all convert
// by their plans, the row keeps its line and they wait; otherwise the
// pending rows are settled first (their plans are about to change, and this
// slot's own values before are the ones a null value keeps) and the five are
// converted in full, in their order.
void take_row(ProfileBlock* block, int i, RowAccelerator* acc) {
  const char* line = block->lines[block->spare];
  NodeRow* row = &block->rows[i];
  std::uint64_t misfits[2];
  line_shape_misfits(line + kShapeFirstColumn - 1, acc->shape, misfits);
  convert_before_depth(line, misfits, acc, row);
  row->uscs[0] = line[28];
  row->uscs[1] = line[29];
  real_column<35, 40, 0>(line, misfits, acc, &row->depth);
  row->ft_flag = line[100];
  if (waiting_fields_convert(line, misfits, *acc)) {
    std::uint16_t kept = block->spare;
    block->spare = block->line_of[i];
    block->line_of[i] = kept;
    if (!block->pending[i]) ++block->pending_count;
    block->pending[i] = true;
    return;
  }
  settle_every_row(block, acc);
  convert_after_depth(line, misfits, acc, row);
}

// The (A) read of a row into `line`: its first 101 characters,
// blank-padded. Returns the status of the record read.
int read_row_line(char* line) {
  Channel* ch = begin_statement(kProfileUnit);
  const char* text;
  std::size_t length;
  int status = read_record(ch, &text, &length);
  if (status == kStatusOk) {
    ++line_number;
    convert_text_field(text, length, line, kProfileLineLength);
  }
  end_statement(ch);
  return status;
}

// A failed row read that is not the end of the file: end the run with the
// channel's own diagnostic rather than take it for a row or for the end.
[[noreturn]] void fail_row_read(int status) {
  Channel* ch = begin_statement(kProfileUnit);
  fail_statement(ch, status);
}

}  // namespace

void convert_node_row(const char* line, NodeRow* row) {
  char padded[kRowLineBytes] = {};
  std::memcpy(padded, line, kProfileLineLength);
  convert_padded_row(padded, &single_row_accelerator, row);
}

void take_profile_row(const char* line, ProfileBlock* block, int i) {
  number_lines(block);
  std::memcpy(block->lines[block->spare], line, kProfileLineLength);
  take_row(block, i, &accelerator);
}

void settle_profile_row(ProfileBlock* block, int i) {
  if (block->pending[i]) settle_row(block, i, &accelerator);
}

void settle_profile_block(ProfileBlock* block) { settle_every_row(block, &accelerator); }

ProfileHeader read_profile_header() {
  ProfileHeader h{0, 0};
  line_number = 1;
  read_with_layout(kProfileUnit, kLineLayout, in_text(header_line, kProfileLineLength), false);
  header_column(header_line, 25, 28, &h.node_count);
  header_column(header_line, 40, 49, &h.freq_id);
  // A block holds at most 1000 rows, and a count below 1 would read blocks of
  // no rows forever: refuse both before anything is written.
  if (h.node_count > kProfileBlockRows || h.node_count < 1) {
    char note[128];
    std::snprintf(note, sizeof note, "node count %d in columns 25-28 of line 1 is outside 1 to %d",
                  static_cast<int>(h.node_count), kProfileBlockRows);
    raise_on_unit(kProfileUnit, kCondInputConversion, note);
  }
  for (int i = 0; i < 2; ++i)
    read_with_layout(kProfileUnit, kLineLayout, in_text(skipped_line, kProfileSkippedLineLength),
                     false);
  line_number = 3;
  return h;
}

bool read_profile_block(int node_count, ProfileBlock* block) {
  number_lines(block);
  for (int i = 1; i <= node_count && i <= kProfileBlockRows; ++i) {
    int status = read_row_line(block->lines[block->spare]);
    if (status == kStatusEof) return false;
    if (status != kStatusOk) fail_row_read(status);
    take_row(block, i, &accelerator);
  }
  return true;
}

}  // namespace depthseries
