// The pictures of one pass over a profile file: the data each needs is
// gathered block by block in fixed memory, and drawn once the file is read.
#pragma once

#include "app/plot/figure_controls.h"
#include "app/plot/plot_request.h"
#include "profile/profile_types.h"

namespace depthseries {

// A picture's number in a diagnostic: kFirstPictureUnit + its place on the
// command line.
constexpr int kFirstPictureUnit = 2010;

struct PictureRequests {
  PictureRequest items[kPicturesMax];
  int count;
  FigureControls figure;  // one set for every picture
};

// Before anything is read: every picture's file can be written (a refused
// one ends the run). A file that was not there is not left behind.
void pictures_check(const PictureRequests& requests);

// After the profile header.
void pictures_begin(const PictureRequests& requests, int node_count, const char* profile_name,
                    const double* depths, int depth_count);
void pictures_block(ProfileBlock& block, int node_count);
// Draws and writes every picture.
void pictures_end();

}  // namespace depthseries
