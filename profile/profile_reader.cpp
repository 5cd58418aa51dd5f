#include "profile/profile_reader.h"

#include <cstdio>

#include "recordio/channel.h"
#include "recordio/conditions.h"
#include "recordio/input.h"
#include "recordio/termination.h"

namespace {

constexpr RecordLayout LINE_LAYOUT = make_layout("(A)");

// One line buffer for the header line and every row; lines 2 and 3 go to a
// text of their own that is never looked at.
char line_buffer[PROFILE_LINE_LENGTH];
char skipped_line[PROFILE_SKIPPED_LINE_LENGTH];

// Column ranges are 1-based and inclusive, as the file format gives them.
void integer_column(const char* line, int first, int last, std::int32_t* out) {
  int w = last - first + 1;
  int cond = convert_integer_field(line + first - 1, static_cast<std::size_t>(w), w, out);
  if (cond != 0) raise_severe(cond, UNIT_INTERNAL, NAME_INTERNAL_FORMATTED, 0);
}

void real_column(const char* line, int first, int last, double* out) {
  int cond = convert_free_form(line + first - 1, static_cast<std::size_t>(last - first + 1), out);
  if (cond != 0) raise_severe(cond, UNIT_INTERNAL, NAME_INTERNAL_FREE_FORM, 0);
}

// A failed row read that is not the end of the file: end the run with the
// channel's own diagnostic rather than take it for a row or for the end.
[[noreturn]] void fail_row_read(int status) {
  Channel* ch = begin_statement(PROFILE_UNIT);
  fail_statement(ch, status);
}

}  // namespace

void convert_node_row(const char* line, NodeRow* row) {
  integer_column(line, 2, 5, &row->year);
  integer_column(line, 8, 10, &row->julian_day);
  integer_column(line, 14, 15, &row->hour);
  integer_column(line, 19, 20, &row->minute);
  integer_column(line, 23, 25, &row->node_no);
  row->uscs[0] = line[28];
  row->uscs[1] = line[29];
  real_column(line, 35, 40, &row->depth);
  real_column(line, 43, 49, &row->grtemp);
  real_column(line, 52, 61, &row->water);
  real_column(line, 64, 73, &row->ice);
  real_column(line, 76, 85, &row->water_ice);
  real_column(line, 88, 97, &row->vapor);
  row->ft_flag = line[100];
}

ProfileHeader read_profile_header() {
  ProfileHeader h{0, 0};
  read_with_layout(PROFILE_UNIT, LINE_LAYOUT, in_text(line_buffer, PROFILE_LINE_LENGTH), false);
  integer_column(line_buffer, 25, 28, &h.node_count);
  integer_column(line_buffer, 40, 49, &h.freq_id);
  // A block holds at most 1000 rows, and a count below 1 would read blocks of
  // no rows forever: refuse both before anything is written.
  if (h.node_count > PROFILE_BLOCK_ROWS || h.node_count < 1) {
    char note[128];
    std::snprintf(note, sizeof note,
                  "node count %d in columns 25-28 of line 1 is outside 1 to %d",
                  static_cast<int>(h.node_count), PROFILE_BLOCK_ROWS);
    Channel* ch = begin_statement(PROFILE_UNIT);
    end_statement(ch);
    raise_severe_with_note(COND_INPUT_CONVERSION, PROFILE_UNIT, ch->name, note);
  }
  for (int i = 0; i < 2; ++i)
    read_with_layout(PROFILE_UNIT, LINE_LAYOUT,
                     in_text(skipped_line, PROFILE_SKIPPED_LINE_LENGTH), false);
  return h;
}

bool read_profile_block(int node_count, ProfileBlock* block) {
  for (int i = 1; i <= node_count && i <= PROFILE_BLOCK_ROWS; ++i) {
    int status = read_with_layout(PROFILE_UNIT, LINE_LAYOUT,
                                  in_text(line_buffer, PROFILE_LINE_LENGTH), true);
    if (status == STATUS_EOF) return false;
    if (status != STATUS_OK) fail_row_read(status);
    convert_node_row(line_buffer, &block->rows[i]);
  }
  return true;
}
