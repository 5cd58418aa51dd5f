#include "app/export/export_options.h"

#include <cstdio>
#include <cstring>

namespace depthseries {

bool parse_export_format(const char* text, ExportFormat* out) {
  static constexpr struct {
    const char* name;
    ExportFormat format;
  } kFormats[] = {{"text", ExportFormat::text},
                  {"csv", ExportFormat::csv},
                  {"netcdf", ExportFormat::netcdf}};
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
                                  const double* depths, int depth_count,
                                  const char** arg) {
  *arg = nullptr;
  if (o->nodes) {
    if (o->format_given && o->format != ExportFormat::netcdf)
      return "--nodes writes the NetCDF format only (--format netcdf)";
    if (depth_count > 0) return "--nodes writes every node and takes no --depth";
    o->format = ExportFormat::netcdf;
  }
  if (o->format == ExportFormat::text) {
    if (o->output) return "--output needs --format csv or --format netcdf";
    return nullptr;
  }
  if (o->format == ExportFormat::netcdf && !netcdf_available())
    return "the netcdf format is not available in this build (csv is)";

  for (int k = 0; k < depth_count; ++k)
    for (int j = 0; j < k; ++j)
      if (depths[j] == depths[k]) return "depth given twice";
  *arg = o->output;
  if (o->output && !*o->output) return "empty file name for --output";
  if (o->output && !std::strcmp(o->output, "-")) {
    if (o->format == ExportFormat::netcdf) return "NetCDF cannot go to standard output:";
    o->to_stdout = true;
    return nullptr;
  }
  if (o->output) {
    if (std::strlen(o->output) > kExportNameMax) return "file name too long:";
    std::snprintf(o->path, sizeof o->path, "%s", o->output);
  } else {
    // STEM.csv or STEM.nc, STEM the profile file's name without its extension.
    const char* base = std::strrchr(profile, '/');
    base = base ? base + 1 : profile;
    std::size_t stem = std::strlen(base);
    const char* dot = std::strrchr(base, '.');
    if (dot && dot != base) stem = static_cast<std::size_t>(dot - base);
    const char* ext = o->format == ExportFormat::csv ? "csv" : "nc";
    int n;
    if (out_dir)
      n = std::snprintf(o->path, sizeof o->path, "%s%s%.*s.%s", out_dir,
                        out_dir[0] && out_dir[std::strlen(out_dir) - 1] != '/' ? "/" : "",
                        static_cast<int>(stem), base, ext);
    else
      n = std::snprintf(o->path, sizeof o->path, "%.*s.%s", static_cast<int>(stem), base, ext);
    *arg = profile;
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof o->path) return "file name too long for";
  }
  *arg = o->path;
  if (!std::strcmp(o->path, profile)) return "the output would overwrite the profile file:";
  *arg = nullptr;
  return nullptr;
}

}  // namespace depthseries
