// The records of a profile file and of a depth series file.
#pragma once

#include <cstdint>

namespace depthseries {

struct RowAccelerator;

constexpr int kProfileBlockRows = 1000;
constexpr int kProfileLineLength = 101;  // only the first 101 columns count
constexpr int kProfileSkippedLineLength = 120;

struct ProfileHeader {
  std::int32_t node_count;
  std::int32_t freq_id;
  // Lines 1 and 2 as read (blank-padded, NUL-terminated), held by the reader
  // for the pass: the model's own words on the run, for the outputs that
  // keep them. Line 3 holds the column headings only.
  const char* first_line = nullptr;
  const char* second_line = nullptr;
};

struct NodeRow {
  std::int32_t year, day_of_year, hour, minute, node_no;
  char uscs[2];
  double depth, grtemp, water, ice, water_ice, vapour;
  char ft_flag;
};

// A waiting field's text when its row was last settled (its bytes as two
// words, the first eight and the last eight), and the value it gave.
struct SettledField {
  std::uint64_t text[2];
  double value;
};
constexpr int kWaitingFields = 5;

// A row line as the row conversion takes it: the 101 columns, then NUL bytes
// that stop the quick roads' digit runs and let a line shape cover it whole.
constexpr int kRowLineBytes = 128;

// Rows are indexed from 1: element 0 is never used.
//
// A row whose every field was proven convertible when it was read may keep
// all but its depth unconverted (pending) until the depth search needs it:
// its line stays in the block, in lines[line_of[i]]; lines[spare] takes the
// next line read. A value-initialised block has no pending row, and the
// reader numbers the lines at its first row (lines_numbered). A pending row
// is settled by the plans that proved it convertible: those of the reader
// that took it (plans). A waiting field gives the value of its text alone
// (it was proven a number), so one whose text is that of the last settling
// of its row takes the value it gave then (settled): deep nodes and water
// contents keep their texts for many steps.
struct ProfileBlock {
  NodeRow rows[kProfileBlockRows + 1];
  bool pending[kProfileBlockRows + 1];
  int pending_count;
  bool lines_numbered;
  RowAccelerator* plans;
  std::uint16_t line_of[kProfileBlockRows + 1];
  std::uint16_t spare;
  SettledField settled[kProfileBlockRows + 1][kWaitingFields];
  alignas(16) char lines[kProfileBlockRows + 2][kRowLineBytes];
};

struct DepthSample {
  std::int32_t year, day_of_year, hour, minute;
  char uscs[2];
  double depth, grtemp, water, ice, water_ice, vapour;
  char ft_flag;
};

}  // namespace depthseries
