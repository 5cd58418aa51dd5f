// The depth pass: the whole profile file on the profile unit, read once. For
// each block it makes one step (the time, the calendar year and the sample
// at every requested depth, each searched once) and hands it to every
// output in the order given. The dialogue runs it for one depth series
// file, the scripted form for every output it makes.
#pragma once

#include "app/output/output.h"
#include "profile/depth_search.h"
#include "profile/profile_reader.h"
#include "profile/year_span.h"

namespace depthseries {

// A step, as the time order check names it: its time as written and the
// line of its first row.
struct PassStep {
  StepStamp time;
  long long line;
};

// What the pass saw, for the warnings after it.
struct PassResult {
  bool bracketed[kTargetDepthsMax];  // some time step bracketed depth k
  bool have_range;                   // a complete block was read
  double top_depth, bottom_depth;    // its first and last node
  // The scripted form's time order: the pass stops at the first step whose
  // time is not after the time of the step before (a restarted run appended
  // to its file), before any output sees it.
  bool out_of_order;
  PassStep before, after;  // the last step in order, and the one that is not
};

// The reader's unit at the first line of the profile file; every output
// opened. Begins the outputs and hands them every step; their ends are the
// caller's, who first looks at how the pass ended (reader->end and
// result->out_of_order). A problem an output returns ends the run. A reader
// that checks blocks (the scripted form) also checks the time order; the
// dialogue reads every step as it comes.
void run_depth_pass(ProfileReader* reader, const double* depths, int count, Output* const* outputs,
                    int output_count, PassResult* result);

// Ends the outputs in the order given; a problem ends the run.
void end_outputs(Output* const* outputs, int output_count);

// The dialogue's form: one depth series file per target on a connected unit.
struct DepthTarget {
  double depth;
  int series_unit;  // freshly connected
  bool bracketed;   // set by the pass: some time step bracketed the depth
};
void run_depth_pass(ProfileReader* reader, DepthTarget* targets, int count);

}  // namespace depthseries
