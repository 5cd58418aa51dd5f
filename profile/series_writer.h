// Writing a depth series file: three header records, then one record per
// bracketed block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "profile/profile_types.h"
#include "profile/units.h"

namespace depthseries {

void write_series_header(int unit, std::int32_t freq_id);

// The sample record of one depth, kept between blocks: the blanks, the depth
// field and the line end are written once, and each block edits only the
// fields that change straight into it. The record's columns are those of the
// layout (4(I5), 3X, A2, 1X, 2(F9.3), 4(E12.4), 3X, A1), then CR LF.
constexpr std::size_t kSeriesRecordColumns = 96;
struct SeriesRecord {
  char text[kSeriesRecordColumns + 2];
  double depth;
  bool prepared = false;
  // The sample whose fields the text shows: a field whose value has the
  // same bits is not edited again (the time but the hour, and most values
  // of deep nodes, stay from step to step).
  DepthSample shown;
  bool shown_valid = false;
  int channel_slot = -1;  // where the unit's channel was last found
};

// The same bytes, statuses and diagnostics as the record written through
// the general layout walk with that layout.
void write_series_record(int unit, SeriesRecord* record, const DepthSample& sample);

}  // namespace depthseries
