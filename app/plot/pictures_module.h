// The pictures as a module loaded at run time: a run that draws nothing never
// maps the drawing library. Built into the program where modules are not.
#pragma once

#include "app/output/output.h"
#include "app/output/output_module.h"
#include "app/plot/pictures_pass.h"

namespace depthseries {

// The pictures module's table.
struct PicturesModule {
  int interface;
  int size;  // sizeof(PicturesModule)
  // The output of one run; it lives until the end of the run.
  Output* (*make_output)(const PictureRequests& requests, const char* profile, const double* depths,
                         int depth_count, OutputCommit* commit);
};

// The module's entry: its table when interface and version are the
// program's, else nullptr.
DEPTHSERIES_MODULE_ENTRY const PicturesModule* depthseries_pictures_module(int interface,
                                                                           const char* version);

}  // namespace depthseries
