// The NetCDF file (depths or every node) as an output of the pass. Built into
// the program, or into the NetCDF module with the writer, so that a run that
// writes no NetCDF never maps the library.
#pragma once

#include "app/export/export_options.h"
#include "app/export/netcdf_writer.h"
#include "app/output/output.h"
#include "app/output/output_commit.h"
#include "app/output/output_file.h"
#include "app/output/output_module.h"

namespace depthseries {

class NetcdfOutput final : public Output {
 public:
  NetcdfOutput(const ExportOptions& options, const char* profile, const double* depths, int count,
               OutputCommit* commit)
      : options_(options),
        profile_(profile),
        depths_(depths),
        depth_count_(count),
        commit_(commit) {}
  [[nodiscard]] OutputProblem open() override;
  [[nodiscard]] OutputProblem begin(const ProfileHeader& header) override;
  [[nodiscard]] OutputProblem step(const Step& step) override;
  [[nodiscard]] OutputProblem end() override;
  // The depths' file takes the samples only.
  [[nodiscard]] bool reads_every_node() const override { return options_.nodes; }

 private:
  const ExportOptions& options_;
  const char* profile_;
  const double* depths_;
  int depth_count_;
  OutputCommit* commit_;
  OutputFile file_;  // made here, written by the library by its temporary name
  NetcdfWriter netcdf_;
};

// The NetCDF module's table.
struct NetcdfModule {
  int interface;
  int size;  // sizeof(NetcdfModule)
  // The output of one run; it lives until the end of the run.
  Output* (*make_output)(const ExportOptions& options, const char* profile, const double* depths,
                         int count, OutputCommit* commit);
};

// The module's entry: its table when interface and version are the
// program's, else nullptr.
DEPTHSERIES_MODULE_ENTRY const NetcdfModule* depthseries_netcdf_module(int interface,
                                                                       const char* version);

}  // namespace depthseries
