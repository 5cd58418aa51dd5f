// The outputs that may be modules loaded at run time: the NetCDF format and
// the pictures. Where the build makes them modules, a run loads only the
// ones it asks for, so a text run never maps their libraries; elsewhere (the
// Windows build, builds with modules off) they are linked in.
#pragma once

#include <cstddef>

#include "app/export/netcdf_output.h"
#include "app/output/output.h"
#include "app/plot/pictures_module.h"

namespace depthseries {

struct OutputModules {
  const NetcdfModule* netcdf = nullptr;
  const PicturesModule* pictures = nullptr;
  char refusal[1200] = {};  // the usage error's text
};

// Finds the modules the run needs (the NetCDF format, pictures). Returns
// nullptr, or the text of a usage error naming a module that is missing, does
// not load or belongs to another version. Each table's maker gives the run's
// output, which lives to the end of the run.
[[nodiscard]] const char* load_output_modules(bool netcdf, bool pictures, OutputModules* modules);

}  // namespace depthseries
