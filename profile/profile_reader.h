// Reading a profile file on unit 5: the header, then one block of node rows
// at a time.
#pragma once

#include "profile/profile_types.h"
#include "profile/units.h"

namespace depthseries {

// Reads line 1 (node count, frequency identifier) and skips lines 2 and 3.
// A node count the block cannot hold (above 1000, or below 1) ends the run.
ProfileHeader read_profile_header();

// Fills rows 1..node_count from the next node_count lines. Returns false at
// the end of the file (the block is then incomplete and must not be used).
// A row may be left pending: its depth is there, its other fields are
// converted by settle_profile_row when they are needed. A row that would
// fail ends the run as the full conversion does, in the order of its fields.
bool read_profile_block(int node_count, ProfileBlock* block);

// Converts the fields of row i that are still pending (none: nothing to do).
void settle_profile_row(ProfileBlock* block, int i);
// Converts every pending row: for the outputs that look at every node.
void settle_profile_block(ProfileBlock* block);

// Row i taken from one row line (kProfileLineLength columns) as
// read_profile_block takes the lines it reads, pending or not.
void take_profile_row(const char* line, ProfileBlock* block, int i);

// Converts the thirteen fields of one row line (kProfileLineLength columns,
// blank-padded) into row. Fields whose text is a null value keep their value.
void convert_node_row(const char* line, NodeRow* row);

}  // namespace depthseries
