/*
 * Holds the slow reference forms: a row line converted field by field through the row field
 * tables, a depth search that brackets and then samples, and a sample record written through the
 * general layout walk. Each conversion pass stops at the first field whose converter returns a
 * nonzero condition, so the fields before it stay set.
 */
#include "tests/support/profile_reference.h"

#include <cstddef>

#include "profile/depth_search.h"
#include "profile/row_fields.h"
#include "recordio/input/free_form.h"
#include "recordio/input/input.h"
#include "recordio/output/output.h"

namespace depthseries {

namespace {

// The layout the sample record's columns come from.
constexpr RecordLayout kSampleLayout =
    make_layout("(4(I5), 3X, A2, 1X, 2(F9.3), 4(E12.4), 3X, A1)");

}  // namespace

int convert_row_integers_in_full(const char* line, NodeRow* row) {
  for (const RowField<std::int32_t>& f : kRowIntegerFields) {
    // Columns in the field tables are 1-based, so f.first - 1 is the offset of the field's first
    // character in the line.
    if (int c = convert_integer_field(line + f.first - 1, static_cast<std::size_t>(f.width()),
                                      f.width(), &(row->*f.member))) {
      return c;
    }
  }
  return 0;
}

int convert_row_rest_in_full(const char* line, NodeRow* row) {
  // The two class characters are columns kRowClassColumn and the one after it, copied as raw bytes
  // with no conversion.
  row->uscs[0] = line[kRowClassColumn - 1];
  row->uscs[1] = line[kRowClassColumn];
  for (const RowField<double>& f : kRowRealFields) {
    if (int c = convert_free_form_full(line + f.first - 1, static_cast<std::size_t>(f.width()),
                                       &(row->*f.member))) {
      return c;
    }
  }
  row->ft_flag = line[kRowFlagColumn - 1];
  return 0;
}

bool convert_row_in_full(const char* line, NodeRow* row) {
  // The && skips the rest of the row once an integer field fails.
  return convert_row_integers_in_full(line, row) == 0 && convert_row_rest_in_full(line, row) == 0;
}

bool find_depth_sample(ProfileBlock& block, int node_count, double target_depth, DepthSample* s) {
  int j = find_depth_bracket(block, node_count, target_depth);
  // An index of 0 means no pair of rows brackets the target, and s is then not written.
  if (j == 0) return false;
  take_depth_sample(block, j, target_depth, s);
  return true;
}

void write_depth_sample(int unit, const DepthSample& s) {
  const OutValue values[] = {
      out_integer(s.year), out_integer(s.day_of_year), out_integer(s.hour), out_integer(s.minute),
      out_text(s.uscs, 2), out_real(s.depth),          out_real(s.grtemp),  out_real(s.water),
      out_real(s.ice),     out_real(s.water_ice),      out_real(s.vapour),  out_text(&s.ft_flag, 1),
  };
  write_formatted(unit, kSampleLayout, values, 12);
}

}  // namespace depthseries
