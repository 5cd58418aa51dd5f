// The permafrost products of one pass over a profile file: thaw depth at
// every step, active-layer thickness per calendar year, yearly statistics at
// the requested depths, the permafrost table, depth of zero annual amplitude
// and MAGT per year. Each is a CSV file; an empty name leaves it out.
#pragma once

#include <cstddef>

#include "profile/depth_search.h"
#include "profile/profile_types.h"

namespace depthseries {

constexpr std::size_t kProductNameMax = 256;
// The units of the three files: clear of the profile's and the depths'.
constexpr int kThawUnit = 2001;
constexpr int kActiveLayerUnit = 2002;
constexpr int kYearlyUnit = 2003;
constexpr int kPermafrostUnit = 2004;

struct ProductFiles {
  char thaw[kProductNameMax + 1];
  char active_layer[kProductNameMax + 1];
  char yearly[kProductNameMax + 1];
  char permafrost[kProductNameMax + 1];
  double zaa_threshold_k;  // the annual range at the depth of zero amplitude
};

bool products_requested(const ProductFiles& files);

// Connects the requested files (a refused one ends the run) before anything
// is read; the headers are written by products_begin.
void products_open(const ProductFiles& files);

// After the profile header: the header lines, and the depths of the yearly
// statistics (at most kTargetDepthsMax).
void products_begin(const double* depths, int depth_count);

// One time step.
void products_block(ProfileBlock& block, int node_count);

// The years still open, then the files are closed.
void products_end();

}  // namespace depthseries
