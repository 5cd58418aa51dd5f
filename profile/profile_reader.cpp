#include "profile/profile_reader.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

#include "profile/row_accelerator.h"
#include "profile/row_fields.h"
#include "profile/row_reference.h"
#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "recordio/ending/file_diagnostic.h"
#include "recordio/ending/termination.h"
#include "recordio/input/input.h"

namespace depthseries {

namespace {

constexpr RecordLayout kLineLayout = make_layout("(A)");

// The profile's channel for a statement: the reader's own, or its unit's.
Channel* begin_profile_statement(const ProfileReader* reader) {
  return reader->own != nullptr ? begin_own_statement(reader->own) : begin_statement(reader->unit);
}

void read_profile_line(const ProfileReader* reader, char* text, int length) {
  read_with_layout_on(begin_profile_statement(reader), kLineLayout, in_text(text, length), false);
}

// The row shape covers columns 2 to 97: the fields are placed from column 2.
constexpr int kShapeFirstColumn = kRowShapeFirstColumn;
static_assert(kShapeFirstColumn - 1 + kLineShapeBytes <= kProfileLineLength);
static_assert(kProfileLineLength + 16 <= kRowLineBytes);

// The diagnostic of a field that does not convert names only the internal
// record: the line before it names the profile file, the line, the columns
// and the text (a single row converted on its own: the columns and the text).
[[noreturn]] FIELD_QUICK_APART void fail_field(ProfileReader* reader, int cond,
                                               const char* internal_name, const char* field,
                                               int first, int w, const char* what) {
  char note[700];
  // The field as the terminal may show it: its control bytes escaped.
  char shown[4 * kProfileLineLength + 1];
  escape_for_terminal(shown, sizeof shown, field, static_cast<std::size_t>(w));
  if (reader == nullptr) {
    std::snprintf(note, sizeof note, "columns %d-%d (\"%s\"): %s", first, first + w - 1, shown,
                  what);
  } else {
    // The block's hold ends here: the end of the run closes the channel.
    Channel* ch = reader->held != nullptr ? reader->held : begin_profile_statement(reader);
    reader->held = nullptr;
    ChannelName name = channel_name(ch);
    end_statement(ch);
    std::snprintf(note, sizeof note, "%s, line %lld, columns %d-%d (\"%s\"): %s", name.text,
                  reader->line_number, first, first + w - 1, shown, what);
  }
  raise_severe_with_note(cond, kUnitInternal, internal_name, note);
}

// A field the quick road leaves: the full conversion decides, and reports.
FIELD_QUICK_APART void integer_field_in_full(ProfileReader* reader, const char* field, int first,
                                             int w, std::int32_t* out) {
  int cond = convert_integer_field(field, static_cast<std::size_t>(w), w, out);
  if (cond != 0)
    fail_field(reader, cond, kNameInternalFormatted, field, first, w, "not an integer");
}

FIELD_QUICK_APART void real_field_in_full(ProfileReader* reader, const char* field, int first,
                                          int w, double* out) {
  int cond = convert_free_form(field, static_cast<std::size_t>(w), out);
  if (cond != 0)
    fail_field(reader, cond, kNameInternalFreeForm, field, first, w,
               cond == kCondEndOfFile ? "no value" : "not a number");
}

// The fields of the row path, from the one table of the row (row_fields.h).
using WaitingSequence = std::make_index_sequence<kWaitingFields>;
using IntegerSequence = std::make_index_sequence<kRowIntegerColumns>;
constexpr RowField<double> kDepth = kRowRealFields[kDepthField];

// The value type of field F (std::int32_t or double).
template <auto F>
using FieldValue = typename std::remove_cv_t<decltype(F)>::Value;

// The bits of field F in the misfits of a row.
template <auto F>
constexpr std::uint64_t column_bits(int half) {
  return field_bits(F.first - kShapeFirstColumn, F.width(), half);
}

// Field F of the row into the member it fills: by its plan when the field
// fits it, else in full (which reports a failure).
template <auto F>
FIELD_QUICK_INLINE void convert_column(const char* line, const std::uint64_t misfits[2],
                                       RowAccelerator* acc, ProfileReader* reader, NodeRow* row) {
  constexpr int AT = F.first - kShapeFirstColumn;
  constexpr int W = F.width();
  const char* shaped = line + kShapeFirstColumn - 1;
  FieldValue<F>* out = &(row->*F.member);
  if constexpr (std::is_same_v<FieldValue<F>, double>) {
    if (!quick_real_column<AT, W>(shaped, misfits, &acc->real_plans[F.plan], &acc->shape, out))
      real_field_in_full(reader, line + F.first - 1, F.first, W, out);
  } else {
    if (!quick_integer_column<AT, W>(shaped, misfits, &acc->integer_plans[F.plan], &acc->shape,
                                     out))
      integer_field_in_full(reader, line + F.first - 1, F.first, W, out);
  }
}

template <auto F>
FIELD_QUICK_INLINE bool real_converts(const char* line, const RowAccelerator& acc) {
  return real_column_converts<F.first - kShapeFirstColumn, F.width()>(line + kShapeFirstColumn - 1,
                                                                      acc.real_plans[F.plan]);
}

// The five real fields after the depth: the ones whose conversion may wait.
// The integers (a few operations each, and their columns change shape from
// row to row within a block: 9 to 10) and the depth (the search needs it)
// are converted as each row is read.
template <std::size_t... K>
constexpr std::uint64_t waiting_field_bits(int half, std::index_sequence<K...>) {
  return (column_bits<kWaitingField<K>>(half) | ...);
}
constexpr std::uint64_t kWaitingBits[2] = {waiting_field_bits(0, WaitingSequence{}),
                                           waiting_field_bits(1, WaitingSequence{})};

template <std::size_t... K>
FIELD_QUICK_INLINE bool waiting_fields_pass_checks(const char* line, const RowAccelerator& acc,
                                                   std::index_sequence<K...>) {
  return (real_converts<kWaitingField<K>>(line, acc) && ...);
}

// Whether every waiting field of the row converts without a failure: each
// fits the shape, and either its sign bytes hold no comma (the proof of
// real_plan_proof) or it passes its exact check.
FIELD_QUICK_INLINE bool waiting_fields_convert(const char* line, const std::uint64_t misfits[2],
                                               const ProfileReader& reader) {
  if (((misfits[0] & kWaitingBits[0]) | (misfits[1] & kWaitingBits[1])) != 0) return false;
  if (reader.waiting_proof) {
    const char* shaped = line + kShapeFirstColumn - 1;
    for (int k = 0; k < reader.comma_count; ++k)
      if (shaped[reader.comma_at[k]] == ',') return false;
    return true;
  }
  return waiting_fields_pass_checks(line, reader.accelerator, WaitingSequence{});
}

template <auto F>
bool real_plan_proven(ProfileReader* reader) {
  const RowAccelerator& acc = reader->accelerator;
  return real_plan_proof<F.first - kShapeFirstColumn, F.width()>(
      acc.real_plans[F.plan], acc.shape, reader->comma_at, &reader->comma_count);
}

template <std::size_t... K>
bool waiting_plans_proven(ProfileReader* reader, std::index_sequence<K...>) {
  return (real_plan_proven<kWaitingField<K>>(reader) && ...);
}

// The proof of the waiting fields, for the plans now in place: made when
// they change.
void prove_waiting_plans(ProfileReader* reader) {
  reader->comma_count = 0;
  reader->waiting_proof = waiting_plans_proven(reader, WaitingSequence{});
}

// The fields of a row after its depth, in the order the format gives them.
template <std::size_t... K>
FIELD_QUICK_INLINE void convert_after_depth(const char* line, const std::uint64_t misfits[2],
                                            RowAccelerator* acc, ProfileReader* reader,
                                            NodeRow* row, std::index_sequence<K...>) {
  (convert_column<kWaitingField<K>>(line, misfits, acc, reader, row), ...);
}

template <std::size_t... K>
FIELD_QUICK_INLINE void convert_before_depth(const char* line, const std::uint64_t misfits[2],
                                             RowAccelerator* acc, ProfileReader* reader,
                                             NodeRow* row, std::index_sequence<K...>) {
  (convert_column<kRowIntegerFields[K]>(line, misfits, acc, reader, row), ...);
}

// The text fields, taken as they stand.
FIELD_QUICK_INLINE void take_class(const char* line, NodeRow* row) {
  static_assert(kRowClassWidth == sizeof row->uscs);
  row->uscs[0] = line[kRowClassColumn - 1];
  row->uscs[1] = line[kRowClassColumn];
}

FIELD_QUICK_INLINE void take_flag(const char* line, NodeRow* row) {
  row->ft_flag = line[kRowFlagColumn - 1];
}

// The header fields, once a pass: straight to the full conversion.
void header_column(ProfileReader* reader, const char* line, int first, int last,
                   std::int32_t* out) {
  integer_field_in_full(reader, line + first - 1, first, last - first + 1, out);
}

// The thirteen fields of a padded row line, in the order the format gives
// them: the first that fails decides the diagnostic.
void convert_padded_row(const char* line, RowAccelerator* acc, NodeRow* row) {
  std::uint64_t misfits[2];
  line_shape_misfits(line + kShapeFirstColumn - 1, acc->shape, misfits);
  convert_before_depth(line, misfits, acc, nullptr, row, IntegerSequence{});
  take_class(line, row);
  convert_column<kDepth>(line, misfits, acc, nullptr, row);
  convert_after_depth(line, misfits, acc, nullptr, row, WaitingSequence{});
  take_flag(line, row);
}

// A waiting field of a pending row: the value its text gave at the row's
// last settling, or converted by its plan. A cleared block's texts are NUL
// bytes, which no fitting field holds.
template <auto F>
FIELD_QUICK_INLINE void settled_column(const char* line, RowAccelerator* acc, SettledField* kept,
                                       NodeRow* row) {
  static_assert(F.width() >= 7 && F.width() <= 16);
  const std::uint64_t head = detail::load_word(line + F.first - 1);
  const std::uint64_t tail = detail::load_word(line + F.last - 8);
  if (((head ^ kept->text[0]) | (tail ^ kept->text[1])) == 0) {
    row->*F.member = kept->value;
    return;
  }
  const std::uint64_t fitting[2] = {0, 0};
  convert_column<F>(line, fitting, acc, nullptr, row);
  *kept = SettledField{{head, tail}, row->*F.member};
}

template <std::size_t... K>
FIELD_QUICK_INLINE void settle_waiting_fields(const char* line, RowAccelerator* acc,
                                              SettledField* kept, NodeRow* row,
                                              std::index_sequence<K...>) {
  (settled_column<kWaitingField<K>>(line, acc, &kept[K], row), ...);
}

// A pending row's waiting fields. They fitted the shape when the row was
// read, and no plan of theirs has changed since (a row that changes one
// first settles every pending row): the plans convert them as they would
// have then, without a failure, or hand one that needs more than one
// operation to the full conversion, which takes it without a failure too
// (real_plan_proof), keeping the plan.
void settle_row(ProfileBlock* block, int i, RowAccelerator* acc) {
  const char* line = block->lines[block->line_of[i]];
  settle_waiting_fields(line, acc, block->settled[i], &block->rows[i], WaitingSequence{});
  block->pending[i] = false;
  --block->pending_count;
}

void settle_every_row(ProfileBlock* block, RowAccelerator* acc) {
  if (block->pending_count == 0) return;
  for (int i = 1; i <= kProfileBlockRows; ++i)
    if (block->pending[i]) settle_row(block, i, acc);
}

// Each slot keeps a line of its own, and one more takes the next line read.
// The block's pending rows are settled by the plans of the reader that took
// them.
void number_lines(ProfileBlock* block, RowAccelerator* acc) {
  block->plans = acc;
  if (block->lines_numbered) return;
  for (int i = 0; i <= kProfileBlockRows; ++i) block->line_of[i] = static_cast<std::uint16_t>(i);
  block->spare = kProfileBlockRows + 1;
  block->lines_numbered = true;
}

std::uint32_t load_u32(const char* p) {
  std::uint32_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// The texts met before (ProfileReader): no row line holds a line end.
constexpr std::uint64_t kNoText = 0x0A0A0A0A0A0A0A0Au;

void forget_texts(ProfileReader* reader) {
  for (std::uint64_t& t : reader->time_text) t = kNoText;
  for (std::uint32_t& t : reader->node_text) t = static_cast<std::uint32_t>(kNoText);
  for (std::uint64_t& t : reader->depth_text) t = kNoText;
}

// The texts of the integers met before: the time's columns, from the
// year's first up to the four columns that end with the node number, as two
// words and four bytes; and those four (the node number's text).
constexpr int kTimeTextFirst = kRowIntegerFields[0].first;
constexpr int kNodeTextFirst = kRowIntegerFields[kRowIntegerColumns - 1].last - 3;
static_assert(kNodeTextFirst - kTimeTextFirst == 8 + 8 + 4);
static_assert(kRowIntegerFields[kRowIntegerColumns - 2].last < kNodeTextFirst &&
              kRowIntegerFields[kRowIntegerColumns - 1].first >= kNodeTextFirst);

// The integers of row i when the time's and the node number's texts are
// those of a row met before that gave the same time and node number i: they
// convert alike, without a failure. Every row of a block repeats its time,
// and its node number that of the block before.
FIELD_QUICK_INLINE bool integers_as_before(const ProfileReader* reader, const char* line, int i,
                                           NodeRow* row) {
  const char* time = line + kTimeTextFirst - 1;
  std::uint64_t differ = (detail::load_word(time) ^ reader->time_text[0]) |
                         (detail::load_word(time + 8) ^ reader->time_text[1]) |
                         (load_u32(time + 16) ^ reader->time_text[2]) |
                         (load_u32(line + kNodeTextFirst - 1) ^ reader->node_text[i]);
  if (differ != 0) return false;
  row->year = reader->time_value.year;
  row->day_of_year = reader->time_value.day_of_year;
  row->hour = reader->time_value.hour;
  row->minute = reader->time_value.minute;
  row->node_no = i;
  return true;
}

// What a row's integer columns converted to, for the rows after it.
void remember_integers(ProfileReader* reader, const char* line, const NodeRow& row) {
  const char* time = line + kTimeTextFirst - 1;
  reader->time_text[0] = detail::load_word(time);
  reader->time_text[1] = detail::load_word(time + 8);
  reader->time_text[2] = load_u32(time + 16);
  reader->time_value = StepTime{row.year, row.day_of_year, row.hour, row.minute};
  if (row.node_no >= 1 && row.node_no <= kProfileBlockRows)
    reader->node_text[row.node_no] = load_u32(line + kNodeTextFirst - 1);
}

// The depth of row i. A depth the quick road converts is a number (its
// plan, or its reading by character, has digits from its first byte past
// blanks and a sign, so it is never a null value that keeps the value
// before it): its text alone gives its value, and the same text in a later
// block keeps it. The full conversion's values are not kept. Its text is
// the word from its first column.
FIELD_QUICK_INLINE void take_depth(ProfileReader* reader, const char* line,
                                   const std::uint64_t misfits[2], int i, NodeRow* row) {
  static_assert(kDepth.width() <= 8);
  std::uint64_t text = detail::load_word(line + kDepth.first - 1);
  if (text == reader->depth_text[i]) {
    row->depth = reader->depth_value[i];
    return;
  }
  reader->depths_converted = true;
  RowAccelerator* acc = &reader->accelerator;
  constexpr int AT = kDepth.first - kShapeFirstColumn, W = kDepth.width();
  if (!quick_real_column<AT, W>(line + kShapeFirstColumn - 1, misfits,
                                &acc->real_plans[kDepth.plan], &acc->shape, &row->depth)) {
    reader->depths_unkept = true;
    real_field_in_full(reader, line + kDepth.first - 1, kDepth.first, W, &row->depth);
    return;
  }
  reader->depth_text[i] = text;
  reader->depth_value[i] = row->depth;
}

// Whether a row stands where it belongs: node number i, the time of row 1.
// Integers the row has already converted, compared in one test.
FIELD_QUICK_INLINE bool row_in_place(const ProfileBlock& block, const NodeRow& row, int i) {
  const NodeRow& first = block.rows[1];
  return ((row.node_no ^ i) | (row.year ^ first.year) | (row.day_of_year ^ first.day_of_year) |
          (row.hour ^ first.hour) | (row.minute ^ first.minute)) == 0;
}

// Row i from the line in the block's spare line. Its integers and its depth
// are converted at once, in the order of the fields (any failure among them
// is the row's first). When the five fields after the depth then all convert
// by their plans, the row keeps its line and they wait; otherwise the
// pending rows are settled first (their plans are about to change, and this
// slot's own values before are the ones a null value keeps) and the five are
// converted in full, in their order. Checked, a row out of place goes no
// further than its integers: returns false.
template <bool kChecked>
bool take_row(ProfileReader* reader, ProfileBlock* block, int i) {
  RowAccelerator* acc = &reader->accelerator;
  const char* line = block->lines[block->spare];
  NodeRow* row = &block->rows[i];
  // The integers' bytes (the first two blocks of the shape) are looked at
  // only when their text is not the one met before.
  constexpr int kDepthBlock = (kDepth.first - kShapeFirstColumn) / 16;
  static_assert(16 * kDepthBlock >
                kRowIntegerFields[kRowIntegerColumns - 1].last - kShapeFirstColumn);
  std::uint64_t misfits[2];
  if (!integers_as_before(reader, line, i, row)) {
    line_shape_misfits(line + kShapeFirstColumn - 1, acc->shape, misfits);
    convert_before_depth(line, misfits, acc, reader, row, IntegerSequence{});
    remember_integers(reader, line, *row);
  } else {
    line_shape_misfits<kDepthBlock>(line + kShapeFirstColumn - 1, acc->shape, misfits);
  }
  if constexpr (kChecked) {
    if (!row_in_place(*block, *row, i)) return false;
  }
  take_class(line, row);
  take_depth(reader, line, misfits, i, row);
  take_flag(line, row);
  if (waiting_fields_convert(line, misfits, *reader)) {
    std::uint16_t kept = block->spare;
    block->spare = block->line_of[i];
    block->line_of[i] = kept;
    if (!block->pending[i]) ++block->pending_count;
    block->pending[i] = true;
    return true;
  }
  settle_every_row(block, acc);
  convert_after_depth(line, misfits, acc, reader, row, WaitingSequence{});
  prove_waiting_plans(reader);
  return true;
}

// The (A) read of a row into `line`: its first 101 characters,
// blank-padded. Returns the status of the record read. Checked, *cut is set
// when the line is the file's last, without a line end, and shorter than the
// row line before it: a row the writer did not finish.
template <bool kChecked>
FIELD_QUICK_INLINE int read_row_line(ProfileReader* reader, char* line, bool* cut) {
  Channel* ch = reader->held;
  const char* text;
  std::size_t length;
  int status = read_held_record(ch, &text, &length);
  if (status == kStatusOk) {
    ++reader->line_number;
    // A whole row line is its first 101 characters, as the (A) read takes it.
    if (length >= kProfileLineLength) {
      std::memcpy(line, text, kProfileLineLength);
    } else {
      convert_text_field(text, length, line, kProfileLineLength);
    }
    if constexpr (kChecked) {
      std::size_t counted = length < kProfileLineLength ? length : kProfileLineLength;
      if (counted < reader->row_length && record_without_line_end(ch)) *cut = true;
      reader->row_length = counted;
    }
  }
  return status;
}

// A failed row read that is not the end of the file: end the run with the
// channel's own diagnostic rather than take it for a row or for the end.
[[noreturn]] void fail_row_read(ProfileReader* reader, int status) {
  Channel* ch = reader->held != nullptr ? reader->held : begin_profile_statement(reader);
  reader->held = nullptr;
  fail_statement(ch, status);
}

bool blank_line(const char* line) {
  for (int k = 0; k < kProfileLineLength; ++k)
    if (line[k] != ' ' && line[k] != '\t') return false;
  return true;
}

// Reads on past a blank line: true when nothing but blank lines is left.
bool only_blank_lines_follow(ProfileReader* reader) {
  for (;;) {
    bool cut = false;
    int status = read_row_line<false>(reader, reader->skipped_line, &cut);
    if (status == kStatusEof) return true;
    if (status != kStatusOk) fail_row_read(reader, status);
    if (!blank_line(reader->skipped_line)) return false;
  }
}

StepTime step_time_of(const NodeRow& row) {
  return StepTime{row.year, row.day_of_year, row.hour, row.minute};
}

// The pass ends inside the block being read, or before it: at a cut-off
// end, the lines from the block's first are left out.
bool end_pass(ProfileReader* reader, ProfileEnd end) {
  reader->first_left_out = reader->block_first_line;
  reader->end = end;
  return false;
}

// Row i, in the spare line, is not where it belongs. A blank line with
// nothing but blank lines after it is the end of the file; one with rows
// after it fails as its blank fields do. Anything else ends the pass with
// the row out of place.
FIELD_QUICK_APART bool row_out_of_place(ProfileReader* reader, ProfileBlock* block, int i,
                                        int node_count) {
  long long line = reader->line_number;
  if (blank_line(block->lines[block->spare])) {
    if (only_blank_lines_follow(reader))
      return end_pass(reader, i == 1 ? ProfileEnd::kBlankLines : ProfileEnd::kCutStep);
    reader->line_number = line;
    take_row<false>(reader, block, i);  // a blank depth: no value, the run ends
  }
  const NodeRow& row = block->rows[i];
  reader->line_number = line;
  reader->end = ProfileEnd::kBlockMismatch;
  reader->mismatch.line = line;
  reader->mismatch.node_count = node_count;
  reader->mismatch.expected_node = i;
  reader->mismatch.expected = i > 1 ? step_time_of(block->rows[1]) : StepTime{};
  reader->mismatch.found_node = row.node_no;
  reader->mismatch.found = step_time_of(row);
  return false;
}

template <bool kChecked>
bool read_block_rows(ProfileReader* reader, int node_count, ProfileBlock* block) {
  reader->block_first_line = reader->line_number + 1;
  for (int i = 1; i <= node_count && i <= kProfileBlockRows; ++i) {
    bool cut = false;
    int status = read_row_line<kChecked>(reader, block->lines[block->spare], &cut);
    if (status == kStatusEof)
      return end_pass(reader, i == 1 ? ProfileEnd::kWhole : ProfileEnd::kCutStep);
    if (status != kStatusOk) fail_row_read(reader, status);
    if constexpr (kChecked) {
      if (cut) {
        bool blank = i == 1 && blank_line(block->lines[block->spare]);
        return end_pass(reader, blank ? ProfileEnd::kBlankLines : ProfileEnd::kCutStep);
      }
      if (!take_row<true>(reader, block, i)) return row_out_of_place(reader, block, i, node_count);
    } else {
      take_row<false>(reader, block, i);
    }
  }
  if constexpr (kChecked) {
    reader->have_step = true;
    reader->last_step = step_time_of(block->rows[1]);
  }
  return true;
}

}  // namespace

void start_profile_reader(ProfileReader* reader, int unit, bool checks_blocks) {
  *reader = ProfileReader{};
  reader->unit = unit;
  reader->own = nullptr;
  reader->checks_blocks = checks_blocks;
  reader->accelerator = unlearnt_row_accelerator();
  forget_texts(reader);
}

void start_own_profile_reader(ProfileReader* reader, Channel* own, int unit, bool checks_blocks) {
  start_profile_reader(reader, unit, checks_blocks);
  reader->own = own;
}

void convert_node_row(const char* line, NodeRow* row, RowAccelerator* learnt) {
  char padded[kRowLineBytes] = {};
  std::memcpy(padded, line, kProfileLineLength);
  convert_padded_row(padded, learnt, row);
}

void take_profile_row(ProfileReader* reader, const char* line, ProfileBlock* block, int i) {
  number_lines(block, &reader->accelerator);
  // The texts met before assume lines without a line end, as read lines are.
  if (std::memchr(line, '\n', kProfileLineLength) != nullptr) forget_texts(reader);
  std::memcpy(block->lines[block->spare], line, kProfileLineLength);
  take_row<false>(reader, block, i);
  // A row taken on its own belongs to no block of a pass.
  reader->depths_kept = false;
}

void settle_profile_row(ProfileBlock* block, int i) {
  if (block->pending[i]) settle_row(block, i, block->plans);
}

void settle_profile_block(ProfileBlock* block) { settle_every_row(block, block->plans); }

ProfileHeader read_profile_header(ProfileReader* reader) {
  ProfileHeader h{0, 0};
  reader->line_number = 1;
  reader->row_length = 0;
  reader->have_step = false;
  reader->end = ProfileEnd::kWhole;
  reader->first_left_out = 0;
  reader->mismatch = BlockMismatch{};
  reader->depths_as_before = false;
  reader->depths_kept = false;
  read_profile_line(reader, reader->header_line, kProfileLineLength);
  header_column(reader, reader->header_line, 25, 28, &h.node_count);
  header_column(reader, reader->header_line, 40, 49, &h.freq_id);
  // A block holds at most 1000 rows, and a count below 1 would read blocks of
  // no rows forever: refuse both before anything is written. The checked
  // form stops at the largest node number a row can carry.
  const int most = reader->checks_blocks ? kProfileNodeNumberMax : kProfileBlockRows;
  if (h.node_count > most || h.node_count < 1) {
    char note[128];
    std::snprintf(note, sizeof note, "node count %d in columns 25-28 of line 1 is outside 1 to %d",
                  static_cast<int>(h.node_count), most);
    raise_on_channel(begin_profile_statement(reader), kCondInputConversion, note);
  }
  reader->second_line[kProfileSkippedLineLength] = '\0';
  read_profile_line(reader, reader->second_line, kProfileSkippedLineLength);
  read_profile_line(reader, reader->skipped_line, kProfileSkippedLineLength);
  reader->line_number = 3;
  h.first_line = reader->header_line;
  h.second_line = reader->second_line;
  return h;
}

bool read_profile_block(ProfileReader* reader, int node_count, ProfileBlock* block) {
  number_lines(block, &reader->accelerator);
  // One statement reads the whole block: the channel is held once.
  reader->held = begin_profile_statement(reader);
  reader->depths_converted = false;
  reader->depths_unkept = false;
  bool whole = reader->checks_blocks ? read_block_rows<true>(reader, node_count, block)
                                     : read_block_rows<false>(reader, node_count, block);
  end_statement(reader->held);
  reader->held = nullptr;
  // Rows 1..node_count of a whole block: depth_value[i] is row i's depth
  // when the block took every depth by its text, or kept every one it
  // converted. A pass's node count does not change between its blocks.
  reader->depths_as_before = whole && reader->depths_kept && !reader->depths_converted;
  reader->depths_kept = whole && !reader->depths_unkept;
  return whole;
}

}  // namespace depthseries
