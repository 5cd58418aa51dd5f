#include "app/export/export_pass.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/export/csv_writer.h"
#include "app/export/gtnp_writer.h"
#include "app/output/csv_fields.h"
#include "profile/depth_search.h"
#include "recordio/platform/platform.h"

namespace depthseries {

std::string history_text(const char* utc_time, const std::string& command) {
  return std::string(utc_time) + ": " + command;
}

std::string profile_header_text(const ProfileHeader& header) {
  std::string text;
  for (const char* line : {header.first_line, header.second_line}) {
    if (!line) continue;
    std::size_t a = 0, b = std::strlen(line);
    while (a < b && line[a] == ' ') ++a;
    while (b > a && line[b - 1] == ' ') --b;
    if (a == b) continue;
    if (!text.empty()) text += '\n';
    text.append(line + a, b - a);
  }
  return text;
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
  if (netcdf) return netcdf_.open(&file_, kExportUnit);
#endif
  return {};
}

OutputProblem ExportOutput::begin(const ProfileHeader& header) {
  if (options_.format == ExportFormat::kCsv) return csv_.write_header();
  if (options_.format == ExportFormat::kGtnp) {
    // Room for the header line and for every row.
    line_.resize(24 + static_cast<std::size_t>(depth_count_) * kCsvRealMax);
    return csv_.write_record(line_.data(), gtnp_header(line_.data(), depths_, depth_count_));
  }
#ifdef DEPTHSERIES_HAVE_NETCDF
  char absolute[4096];
  if (platform_absolute_path(profile_, absolute, sizeof absolute) == 0)
    std::snprintf(absolute, sizeof absolute, "%s", profile_);
  char when[32] = "";
  std::time_t now = std::time(nullptr);
  if (const std::tm* t = std::gmtime(&now))
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", t);
  std::string history = history_text(when, options_.command);
  std::string header_text = profile_header_text(header);
  NetcdfSource source{absolute, history.c_str(), header_text.c_str()};
  netcdf_.describe(header, options_.netcdf);
  if (options_.nodes) return netcdf_.define_nodes(header.node_count, source);
  return netcdf_.define_depths(depths_, depth_count_, source);
#else
  (void)header;
  return {};
#endif
}

OutputProblem ExportOutput::step(const Step& step) {
#ifdef DEPTHSERIES_HAVE_NETCDF
  if (options_.nodes) return netcdf_.put_node_step(step.block);
#endif
  if (options_.format == ExportFormat::kCsv) {
    for (int k = 0; k < step.depth_count; ++k)
      if (step.found[k])
        if (OutputProblem p = csv_.write_sample(step.samples[k])) return p;
    return {};
  }
  if (options_.format == ExportFormat::kGtnp)
    return csv_.write_record(
        line_.data(), gtnp_row(line_.data(), step.top, step.samples, step.found, step.depth_count));
#ifdef DEPTHSERIES_HAVE_NETCDF
  return netcdf_.put_depth_step(step.top, step.samples, step.found);
#else
  return {};
#endif
}

OutputProblem ExportOutput::end() {
  if (options_.format != ExportFormat::kNetcdf) return file_.finish();
#ifdef DEPTHSERIES_HAVE_NETCDF
  return netcdf_.close();
#else
  return {};
#endif
}

}  // namespace depthseries
