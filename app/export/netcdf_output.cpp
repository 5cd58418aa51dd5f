#include "app/export/netcdf_output.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/export/export_pass.h"
#include "app/export/netcdf_writer.h"
#include "recordio/platform/platform.h"

namespace depthseries {

namespace {

void history_text(const ExportOptions& options, char* out, std::size_t cap) {
  char when[32] = "";
  std::time_t now = std::time(nullptr);
  if (const std::tm* t = std::gmtime(&now))
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", t);
  format_history(out, cap, options.argc, options.argv, when);
}

Output* make_netcdf_output(const ExportOptions& options, const char* profile, const double* depths,
                           int count) {
  return new NetcdfOutput(options, profile, depths, count);
}

constexpr NetcdfModule kNetcdfModule = {kOutputModuleInterface, make_netcdf_output};

}  // namespace

OutputProblem NetcdfOutput::open() {
  netcdf_open(options_.path, kExportUnit);
  return {};
}

OutputProblem NetcdfOutput::begin(const ProfileHeader& header) {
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
  return {};
}

OutputProblem NetcdfOutput::step(const Step& step) {
  if (options_.nodes)
    netcdf_put_node_step(step.block);
  else
    netcdf_put_depth_step(step.top, step.samples, step.found);
  return {};
}

OutputProblem NetcdfOutput::end() {
  netcdf_close();
  return {};
}

const NetcdfModule* depthseries_netcdf_module(int interface, const char* version) {
  if (interface != kOutputModuleInterface || std::strcmp(version, DEPTHSERIES_VERSION) != 0)
    return nullptr;
  return &kNetcdfModule;
}

}  // namespace depthseries
