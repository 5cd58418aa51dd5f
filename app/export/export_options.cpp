#include "app/export/export_options.h"

#include <cstdio>
#include <cstring>

#include "app/export/made_name.h"

namespace depthseries {

bool parse_export_format(const char* text, ExportFormat* out) {
  static constexpr struct {
    const char* name;
    ExportFormat format;
  } kFormats[] = {{"text", ExportFormat::kText},
                  {"csv", ExportFormat::kCsv},
                  {"netcdf", ExportFormat::kNetcdf},
                  {"gtnp", ExportFormat::kGtnp}};
  for (const auto& f : kFormats)
    if (!std::strcmp(text, f.name)) {
      *out = f.format;
      return true;
    }
  return false;
}

bool netcdf_available() {
#ifdef DEPTHSERIES_HAVE_NETCDF
  return true;
#else
  return false;
#endif
}

const char* settle_export_options(ExportOptions* o, const char* profile, const char* out_dir,
                                  const double* depths, int depth_count, const char** arg) {
  *arg = nullptr;
  if (o->nodes) {
    if (o->format_given && o->format != ExportFormat::kNetcdf)
      return "--nodes writes the NetCDF format only (--format netcdf)";
    if (depth_count > 0) return "--nodes writes every node and takes no --depth";
    o->format = ExportFormat::kNetcdf;
  }
  if (o->format == ExportFormat::kText) {
    if (o->output) return "--output needs --format csv or --format netcdf";
    return nullptr;
  }
  if (o->format == ExportFormat::kNetcdf && !netcdf_available())
    return "the netcdf format is not available in this build (csv is)";

  for (int k = 0; k < depth_count; ++k)
    for (int j = 0; j < k; ++j)
      if (depths[j] == depths[k]) return "depth given twice";
  *arg = o->output;
  if (o->output && !*o->output) return "empty file name for --output";
  if (o->output && !std::strcmp(o->output, "-")) {
    if (o->format == ExportFormat::kNetcdf) return "NetCDF cannot go to standard output:";
    o->to_stdout = true;
    return nullptr;
  }
  if (o->output) {
    if (std::strlen(o->output) > kExportNameMax) return "file name too long:";
    std::snprintf(o->path, sizeof o->path, "%s", o->output);
  } else {
    *arg = profile;
    if (!made_output_name(o->path, sizeof o->path, profile, out_dir,
                          o->format == ExportFormat::kNetcdf ? ".nc" : ".csv"))
      return "file name too long for";
  }
  *arg = o->path;
  if (!std::strcmp(o->path, profile)) return "the output would overwrite the profile file:";
  *arg = nullptr;
  return nullptr;
}

}  // namespace depthseries
