#include "app/export/export_pass.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/export/csv_writer.h"
#include "app/export/gtnp_writer.h"
#include "app/output/csv_fields.h"
#ifdef DEPTHSERIES_HAVE_NETCDF
#include "app/export/netcdf_writer.h"
#endif
#include "profile/depth_search.h"
#include "recordio/platform/platform.h"

namespace depthseries {

namespace {

bool shell_plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("_-+=.,/:@%", c) != nullptr;
}

#ifdef DEPTHSERIES_HAVE_NETCDF
void history_text(const ExportOptions& options, char* out, std::size_t cap) {
  char when[32] = "";
  std::time_t now = std::time(nullptr);
  if (const std::tm* t = std::gmtime(&now))
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", t);
  format_history(out, cap, options.argc, options.argv, when);
}
#endif

}  // namespace

std::size_t format_history(char* out, std::size_t cap, int argc, char** argv,
                           const char* utc_time) {
  std::size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 < cap) out[n++] = c;
  };
  for (const char* p = utc_time; *p; ++p) put(*p);
  put(':');
  for (int i = 0; i < argc; ++i) {
    put(' ');
    const char* a = argv[i];
    bool plain = *a != '\0';
    for (const char* p = a; *p; ++p) plain = plain && shell_plain(*p);
    if (plain) {
      for (const char* p = a; *p; ++p) put(*p);
      continue;
    }
    put('\'');
    for (const char* p = a; *p; ++p) {
      if (*p == '\'') {
        for (const char* q = "'\\''"; *q; ++q) put(*q);
      } else {
        put(*p);
      }
    }
    put('\'');
  }
  if (cap > 0) out[n] = '\0';
  return n;
}

OutputProblem ExportOutput::open() {
  const bool netcdf =
      options_.format != ExportFormat::kCsv && options_.format != ExportFormat::kGtnp;
  if (OutputProblem p = file_.prepare(options_.to_stdout && !netcdf ? nullptr : options_.path,
                                      kExportUnit, commit_))
    return p;
  if (netcdf && file_.target() != OutputFile::Target::kTemporary)
    return {kCondOpenFailure, kExportUnit, options_.path, 0,
            "a NetCDF file is written to a regular file, not to a device or pipe"};
  if (OutputProblem p = file_.open()) return p;
#ifdef DEPTHSERIES_HAVE_NETCDF
  // The library writes the file by the temporary's name, which this object
  // made and holds.
  if (netcdf) netcdf_open(&file_, kExportUnit);
#endif
  return {};
}

OutputProblem ExportOutput::begin(const ProfileHeader& header) {
  (void)header;  // the node count, for the NetCDF nodes file only
  if (options_.format == ExportFormat::kCsv) return csv_.write_header();
  if (options_.format == ExportFormat::kGtnp) {
    static char line[16 + kTargetDepthsMax * kCsvRealMax];
    return csv_.write_record(line, gtnp_header(line, depths_, depth_count_));
  }
#ifdef DEPTHSERIES_HAVE_NETCDF
  static char source[4096];
  if (platform_absolute_path(profile_, source, sizeof source) == 0)
    std::snprintf(source, sizeof source, "%s", profile_);
  static char history[16384];
  history_text(options_, history, sizeof history);
  if (options_.nodes)
    netcdf_define_nodes(header.node_count, source, history);
  else
    netcdf_define_depths(depths_, depth_count_, source, history);
  netcdf_describe(header, options_.netcdf);
#endif
  return {};
}

OutputProblem ExportOutput::step(const Step& step) {
#ifdef DEPTHSERIES_HAVE_NETCDF
  if (options_.nodes) {
    netcdf_put_node_step(step.block);
    return {};
  }
#endif
  if (options_.format == ExportFormat::kCsv) {
    for (int k = 0; k < step.depth_count; ++k)
      if (step.found[k])
        if (OutputProblem p = csv_.write_sample(step.samples[k])) return p;
    return {};
  }
  if (options_.format == ExportFormat::kGtnp) {
    static char line[24 + kTargetDepthsMax * 16];
    return csv_.write_record(line,
                             gtnp_row(line, step.top, step.samples, step.found, step.depth_count));
  }
#ifdef DEPTHSERIES_HAVE_NETCDF
  netcdf_put_depth_step(step.top, step.samples, step.found);
#endif
  return {};
}

OutputProblem ExportOutput::end() {
  if (options_.format != ExportFormat::kNetcdf) return file_.finish();
#ifdef DEPTHSERIES_HAVE_NETCDF
  netcdf_close();
#endif
  return {};
}

}  // namespace depthseries
