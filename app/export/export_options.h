// The output formats of the scripted form besides the depth series files: one
// CSV or NetCDF file for all depths, or the whole profile as NetCDF.
#pragma once

#include <cstddef>

#include "app/export/netcdf_extras.h"

namespace depthseries {

enum class ExportFormat { kText, kCsv, kNetcdf, kGtnp };

constexpr std::size_t kExportNameMax = 1024;

struct ExportOptions {
  ExportFormat format = ExportFormat::kText;
  bool format_given = false;
  bool nodes = false;
  const char* output = nullptr;  // --output as given; "-" is standard output
  // Settled by settle_export_options:
  bool to_stdout = false;
  char path[kExportNameMax + 1] = {};
  // The command line, for the NetCDF history attribute.
  int argc = 0;
  char** argv = nullptr;
  NetcdfExtras netcdf;  // --site and --attribute
};

// "text", "csv" or "netcdf". False for any other text.
bool parse_export_format(const char* text, ExportFormat* out);

// False in builds without the NetCDF library (the Windows cross-build).
bool netcdf_available();

// True when the run writes a CSV or NetCDF file instead of depth series files.
inline bool exporting(const ExportOptions& o) { return o.format != ExportFormat::kText || o.nodes; }

// Checks the combination of options and settles the format (--nodes means
// netcdf) and the output path (STEM.csv or STEM.nc in out_dir by default).
// Returns nullptr, or the text of a usage error with *arg the argument it
// names (or nullptr).
const char* settle_export_options(ExportOptions* o, const char* profile, const char* out_dir,
                                  const double* depths, int depth_count, const char** arg);

}  // namespace depthseries
