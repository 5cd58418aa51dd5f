// What one scripted run makes: the command line, checked and settled, handed
// to the one pass over the profile file.
#pragma once

#include <cstddef>

#include "app/export/export_options.h"
#include "app/observe/observe_output.h"
#include "app/output_modules.h"
#include "app/permafrost/products_pass.h"
#include "app/plot/pictures_pass.h"
#include "profile/depth_search.h"

namespace depthseries {

constexpr std::size_t kScriptedNameMax = 256;

struct ScriptedDepth {
  double depth;
  char name[kScriptedNameMax + 1];  // the depth series file; empty in csv and netcdf
};

struct ScriptedRun {
  const char* profile;
  ScriptedDepth depths[kTargetDepthsMax];
  int depth_count;
  const char* out_dir;  // created, with its parents, before anything is opened
  bool series_files;    // one depth series file per depth (the text format)
  ExportOptions exported;
  ProductFiles products;
  PictureRequests pictures;
  ObserveOptions observe;
  bool debug;             // --debug: the call-stack listing with a severe diagnostic
  OutputModules modules;  // the makers of the NetCDF and picture outputs
};

}  // namespace depthseries
