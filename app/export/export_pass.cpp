#include "app/export/export_pass.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/export/csv_fields.h"
#include "app/export/csv_writer.h"
#include "app/export/gtnp_writer.h"
#ifdef DEPTHSERIES_HAVE_NETCDF
#include "app/export/netcdf_writer.h"
#endif
#include "profile/depth_search.h"
#include "recordio/platform/platform.h"

namespace depthseries {

namespace {

struct Pass {
  const ExportOptions* options;
  const char* profile;
  int count;
  double depths[kTargetDepthsMax];
  DepthSample samples[kTargetDepthsMax];
  bool found[kTargetDepthsMax];
};
Pass pass;

bool shell_plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("_-+=.,/:@%", c) != nullptr;
}

#ifdef DEPTHSERIES_HAVE_NETCDF
void history_text(char* out, std::size_t cap) {
  char when[32] = "";
  std::time_t now = std::time(nullptr);
  if (const std::tm* t = std::gmtime(&now))
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", t);
  format_history(out, cap, pass.options->argc, pass.options->argv, when);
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

void export_open(const ExportOptions& options, const char* profile, const double* depths,
                 int count) {
  pass.options = &options;
  pass.profile = profile;
  pass.count = count;
  for (int k = 0; k < count; ++k) pass.depths[k] = depths[k];
  if (options.format == ExportFormat::kCsv || options.format == ExportFormat::kGtnp)
    csv_open(options.to_stdout ? nullptr : options.path, kExportUnit);
#ifdef DEPTHSERIES_HAVE_NETCDF
  else
    netcdf_open(options.path, kExportUnit);
#endif
}

void export_header(const ProfileHeader& header) {
  (void)header;  // the node count, for the NetCDF nodes file only
  if (pass.options->format == ExportFormat::kCsv) {
    csv_write_header();
    return;
  }
  if (pass.options->format == ExportFormat::kGtnp) {
    static char line[16 + kTargetDepthsMax * kCsvRealMax];
    csv_write_record(line, gtnp_header(line, pass.depths, pass.count));
    return;
  }
#ifdef DEPTHSERIES_HAVE_NETCDF
  static char source[4096];
  if (platform_absolute_path(pass.profile, source, sizeof source) == 0)
    std::snprintf(source, sizeof source, "%s", pass.profile);
  static char history[16384];
  history_text(history, sizeof history);
  if (pass.options->nodes)
    netcdf_define_nodes(header.node_count, source, history);
  else
    netcdf_define_depths(pass.depths, pass.count, source, history);
  netcdf_describe(header, pass.options->netcdf);
#endif
}

void export_block(ProfileBlock& block, int node_count) {
#ifdef DEPTHSERIES_HAVE_NETCDF
  if (pass.options->nodes) {
    netcdf_put_node_step(block);
    return;
  }
#endif
  for (int k = 0; k < pass.count; ++k)
    pass.found[k] = find_depth_sample(block, node_count, pass.depths[k], &pass.samples[k]);
  if (pass.options->format == ExportFormat::kCsv) {
    for (int k = 0; k < pass.count; ++k)
      if (pass.found[k]) csv_write_sample(pass.samples[k]);
    return;
  }
  if (pass.options->format == ExportFormat::kGtnp) {
    static char line[24 + kTargetDepthsMax * 16];
    csv_write_record(line, gtnp_row(line, block.rows[1], pass.samples, pass.found, pass.count));
    return;
  }
#ifdef DEPTHSERIES_HAVE_NETCDF
  netcdf_put_depth_step(block.rows[1], pass.samples, pass.found);
#endif
}

void export_finish() {
  if (pass.options->format != ExportFormat::kNetcdf) {
    csv_close();
    return;
  }
#ifdef DEPTHSERIES_HAVE_NETCDF
  netcdf_close();
#endif
}

}  // namespace depthseries
