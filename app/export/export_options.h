// The output formats of the scripted form besides the depth series files: one
// CSV or NetCDF file for all depths, or the whole profile as NetCDF.
#pragma once

#include <cstddef>
#include <string>

#include "app/export/netcdf_extras.h"

namespace depthseries {

enum class ExportFormat { kText, kCsv, kNetcdf, kGtnp };

constexpr std::size_t kExportNameMax = 1024;

struct ExportOptions {
  ExportFormat format = ExportFormat::kText;
  bool format_given = false;
  bool nodes = false;
  const char* output = nullptr;  // --output as given; "-" is standard output
  // Settled by the command line:
  bool to_stdout = false;
  char path[kExportNameMax + 1] = {};
  // The command line as typed, quoted for a shell: the NetCDF history.
  std::string command;
  NetcdfExtras netcdf;  // --site and --attribute
};

// False in builds without the NetCDF library (the Windows cross-build).
bool netcdf_available();

// True when the run writes a CSV or NetCDF file instead of depth series files.
inline bool exporting(const ExportOptions& o) { return o.format != ExportFormat::kText || o.nodes; }

}  // namespace depthseries
