/*
 * Implements NetcdfOutput and the module entry point that hands out its factory. open accepts only
 * a temporary file target, then starts the NetCDF writer on it. begin gathers provenance, namely
 * the profile's absolute path, the run's UTC time, the command-line history and the header text.
 * It then defines either every node or the requested depths. step writes each block or its samples
 * in that same mode, and end closes the writer.
 */
#include "app/export/netcdf_output.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "app/export/export_pass.h"
#include "recordio/platform/platform.h"

namespace depthseries {

namespace {

Output* make_netcdf_output(const ExportOptions& options, const char* profile, const double* depths,
                           int count, OutputCommit* commit) {
  return new NetcdfOutput(options, profile, depths, count, commit);
}

// The table carries the interface number, its own size and the factory.
constexpr NetcdfModule kNetcdfModule = {kOutputModuleInterface, sizeof(NetcdfModule),
                                        make_netcdf_output};

}  // namespace

OutputProblem NetcdfOutput::open() {
  if (OutputProblem p = file_.prepare(options_.path, kExportUnit, commit_)) return p;
  // The file is built in a temporary file and put in place at the end, so a device or pipe target
  // is refused here.
  if (file_.target() != OutputFile::Target::kTemporary)
    return {kCondOpenFailure, kExportUnit, options_.path, 0,
            "a NetCDF file is written to a regular file, not to a device or pipe"};
  if (OutputProblem p = file_.open()) return p;
  return netcdf_.open(&file_, kExportUnit);
}

OutputProblem NetcdfOutput::begin(const ProfileHeader& header) {
  char absolute[4096];
  // When no absolute path is obtained, the profile path is used as given.
  if (platform_absolute_path(profile_, absolute, sizeof absolute) == 0)
    std::snprintf(absolute, sizeof absolute, "%s", profile_);
  char when[32] = "";
  std::time_t now = std::time(nullptr);
  // If gmtime fails, when stays empty and the history begins with ": ".
  if (const std::tm* t = std::gmtime(&now))
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", t);
  std::string history = history_text(when, options_.command);
  std::string header_text = profile_header_text(header);
  // Holds pointers into history and header_text, which live until begin returns.
  NetcdfSource source{absolute, history.c_str(), header_text.c_str()};
  netcdf_.describe(header, options_.netcdf);
  // The nodes option selects every node of the profile instead of the requested depths; step makes
  // the same choice.
  if (options_.nodes) return netcdf_.define_nodes(header.node_count, source);
  return netcdf_.define_depths(depths_, depth_count_, source);
}

OutputProblem NetcdfOutput::step(const Step& step) {
  if (options_.nodes) return netcdf_.put_node_step(step.block);
  return netcdf_.put_depth_step(step.top, step.samples, step.found);
}

OutputProblem NetcdfOutput::end() { return netcdf_.close(); }

const NetcdfModule* depthseries_netcdf_module(int interface, const char* version) {
  // A caller built for another interface or version gets no module.
  if (interface != kOutputModuleInterface || std::strcmp(version, DEPTHSERIES_VERSION) != 0)
    return nullptr;
  return &kNetcdfModule;
}

}  // namespace depthseries
