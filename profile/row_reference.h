// Ways into the reader's row path for the tests, the fuzz targets and the
// benchmarks (tests/support/profile_reference.h), which hold it to the full
// conversions of each field. The program calls none of them; they stay with
// the reader because they are its own row conversions, with its plans, its
// texts met before and its diagnostics, which no code outside it can reach.
#pragma once

#include "profile/profile_reader.h"
#include "profile/profile_types.h"
#include "profile/row_accelerator.h"

namespace depthseries {

// Row i taken from one row line (kProfileLineLength columns) as
// read_profile_block takes the lines it reads, pending or not, unchecked.
void take_profile_row(ProfileReader* reader, const char* line, ProfileBlock* block, int i);

// Converts the thirteen fields of one row line (kProfileLineLength columns,
// blank-padded) into row. Fields whose text is a null value keep their value.
// `learnt` is the accelerator of these single rows: not a reader's, whose
// pending rows need plans that only their own rows change. A field that
// fails ends the run, its diagnostic naming only its columns and its text.
void convert_node_row(const char* line, NodeRow* row, RowAccelerator* learnt);

}  // namespace depthseries
