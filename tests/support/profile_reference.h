// The reference forms that the program's fast roads are held to, shared by
// the tests, the fuzz targets and the benchmarks: a row line converted field
// by field in full, from the table of the row's fields; the reader's own row
// conversions outside a pass (profile/row_reference.h); the depth search in
// one call; a sample record written through the general layout walk.
#pragma once

#include "profile/profile_types.h"
#include "profile/row_reference.h"

namespace depthseries {

// The integers of a row line (kProfileLineLength columns, blank-padded) by
// each field's full conversion, in the order of the row: 0, or the condition
// of the first that fails (the fields before it are converted).
int convert_row_integers_in_full(const char* line, NodeRow* row);

// The rest of the row the same way: the class, the reals, the flag.
int convert_row_rest_in_full(const char* line, NodeRow* row);

// Both: whether every field converts.
bool convert_row_in_full(const char* line, NodeRow* row);

// Searches rows 1..node_count for the first pair that brackets the target
// depth (find_depth_bracket) and takes its sample (take_depth_sample).
// Returns false if there is none.
bool find_depth_sample(ProfileBlock& block, int node_count, double target_depth,
                       DepthSample* sample);

// One sample record through the general layout walk: the reference that
// write_series_record is held to (the same bytes, statuses and diagnostics).
void write_depth_sample(int unit, const DepthSample& sample);

}  // namespace depthseries
