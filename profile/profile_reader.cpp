#include "profile/profile_reader.h"

#include <cstdio>
#include <cstring>

#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "profile/field_quick.h"
#include "recordio/input/input.h"
#include "recordio/ending/termination.h"

namespace depthseries {

namespace {

constexpr RecordLayout kLineLayout = make_layout("(A)");

// A line as the row conversion takes it: the 101 columns, then NUL bytes
// that stop the quick roads' digit runs and let a line shape cover it whole.
constexpr int kPaddedLineLength = kProfileLineLength + 16;
// The row shape covers columns 2 to 97: the fields are placed from column 2.
constexpr int kShapeFirstColumn = 2;
static_assert(kShapeFirstColumn - 1 + kLineShapeBytes <= kProfileLineLength);

// One line buffer for the header line and every row; lines 2 and 3 go to a
// text of their own that is never looked at. Only the first 101 characters
// are ever written: the rest stays NUL.
char line_buffer[kPaddedLineLength];
char skipped_line[kProfileSkippedLineLength];

// What the rows read so far have shown of the columns' shapes.
LineShape row_shape = unlearnt_line_shape();
IntegerFieldPlan integer_plans[5];
RealFieldPlan real_plans[6];

// A field the quick road leaves: the full conversion decides, and reports.
FIELD_QUICK_APART void integer_field_in_full(const char* field, int w, std::int32_t* out) {
  int cond = convert_integer_field(field, static_cast<std::size_t>(w), w, out);
  if (cond != 0) raise_severe(cond, kUnitInternal, kNameInternalFormatted, 0);
}

FIELD_QUICK_APART void real_field_in_full(const char* field, int w, double* out) {
  int cond = convert_free_form(field, static_cast<std::size_t>(w), out);
  if (cond != 0) raise_severe(cond, kUnitInternal, kNameInternalFreeForm, 0);
}

// Column ranges are 1-based and inclusive, as the file format gives them.
template <int FIRST, int LAST, int PLAN>
FIELD_QUICK_INLINE void integer_column(const char* line, const std::uint64_t misfits[2],
                                       std::int32_t* out) {
  constexpr int W = LAST - FIRST + 1;
  constexpr int AT = FIRST - kShapeFirstColumn;
  const char* shaped = line + kShapeFirstColumn - 1;
  if (!quick_integer_column<AT, W>(shaped, misfits, &integer_plans[PLAN], &row_shape, out)) {
    integer_field_in_full(line + FIRST - 1, W, out);
  }
}

template <int FIRST, int LAST, int PLAN>
FIELD_QUICK_INLINE void real_column(const char* line, const std::uint64_t misfits[2],
                                    double* out) {
  constexpr int W = LAST - FIRST + 1;
  constexpr int AT = FIRST - kShapeFirstColumn;
  const char* shaped = line + kShapeFirstColumn - 1;
  if (!quick_real_column<AT, W>(shaped, misfits, &real_plans[PLAN], &row_shape, out)) {
    real_field_in_full(line + FIRST - 1, W, out);
  }
}

// The header fields, once a pass: straight to the full conversion.
void header_column(const char* line, int first, int last, std::int32_t* out) {
  integer_field_in_full(line + first - 1, last - first + 1, out);
}

// The thirteen fields of a padded row line, in the order the format gives
// them: the first that fails decides the diagnostic.
void convert_padded_row(const char* line, NodeRow* row) {
  std::uint64_t misfits[2];
  line_shape_misfits(line + kShapeFirstColumn - 1, row_shape, misfits);
  integer_column<2, 5, 0>(line, misfits, &row->year);
  integer_column<8, 10, 1>(line, misfits, &row->julian_day);
  integer_column<14, 15, 2>(line, misfits, &row->hour);
  integer_column<19, 20, 3>(line, misfits, &row->minute);
  integer_column<23, 25, 4>(line, misfits, &row->node_no);
  row->uscs[0] = line[28];
  row->uscs[1] = line[29];
  real_column<35, 40, 0>(line, misfits, &row->depth);
  real_column<43, 49, 1>(line, misfits, &row->grtemp);
  real_column<52, 61, 2>(line, misfits, &row->water);
  real_column<64, 73, 3>(line, misfits, &row->ice);
  real_column<76, 85, 4>(line, misfits, &row->water_ice);
  real_column<88, 97, 5>(line, misfits, &row->vapor);
  row->ft_flag = line[100];
}

// The (A) read of a row into the line buffer: its first 101 characters,
// blank-padded. Returns the status of the record read.
int read_row_line() {
  Channel* ch = begin_statement(kProfileUnit);
  const char* text;
  std::size_t length;
  int status = read_record(ch, &text, &length);
  if (status == kStatusOk) convert_text_field(text, length, line_buffer, kProfileLineLength);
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
  char padded[kPaddedLineLength] = {};
  std::memcpy(padded, line, kProfileLineLength);
  convert_padded_row(padded, row);
}

ProfileHeader read_profile_header() {
  ProfileHeader h{0, 0};
  read_with_layout(kProfileUnit, kLineLayout, in_text(line_buffer, kProfileLineLength), false);
  header_column(line_buffer, 25, 28, &h.node_count);
  header_column(line_buffer, 40, 49, &h.freq_id);
  // A block holds at most 1000 rows, and a count below 1 would read blocks of
  // no rows forever: refuse both before anything is written.
  if (h.node_count > kProfileBlockRows || h.node_count < 1) {
    char note[128];
    std::snprintf(note, sizeof note,
                  "node count %d in columns 25-28 of line 1 is outside 1 to %d",
                  static_cast<int>(h.node_count), kProfileBlockRows);
    raise_on_unit(kProfileUnit, kCondInputConversion, note);
  }
  for (int i = 0; i < 2; ++i)
    read_with_layout(kProfileUnit, kLineLayout,
                     in_text(skipped_line, kProfileSkippedLineLength), false);
  return h;
}

bool read_profile_block(int node_count, ProfileBlock* block) {
  for (int i = 1; i <= node_count && i <= kProfileBlockRows; ++i) {
    int status = read_row_line();
    if (status == kStatusEof) return false;
    if (status != kStatusOk) fail_row_read(status);
    convert_padded_row(line_buffer, &block->rows[i]);
  }
  return true;
}

}  // namespace depthseries
