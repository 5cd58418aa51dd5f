// The scripted pass's side for the CSV and GTN-P formats: the one output
// file is opened with the other files, given the profile header, fed each
// block as it is read, and put in place at the end. The NetCDF format is
// NetcdfOutput (netcdf_output.h).
#pragma once

#include "app/export/csv_writer.h"
#include "app/export/export_options.h"
#include "app/output/output.h"
#include "profile/profile_types.h"
#include "profile/units.h"

namespace depthseries {

// The unit diagnostics name for the output file: the first output unit.
constexpr int kExportUnit = kScriptedFirstUnit;

// The CSV or GTN-P file as an output of the pass.
class ExportOutput final : public Output {
 public:
  ExportOutput(const ExportOptions& options, const char* profile, const double* depths, int count)
      : options_(options), profile_(profile), depths_(depths), depth_count_(count) {}
  [[nodiscard]] OutputProblem open() override;
  [[nodiscard]] OutputProblem begin(const ProfileHeader& header) override;
  [[nodiscard]] OutputProblem step(const Step& step) override;
  [[nodiscard]] OutputProblem end() override;
  // The samples only.
  [[nodiscard]] bool reads_every_node() const override { return false; }

 private:
  const ExportOptions& options_;
  const char* profile_;
  const double* depths_;
  int depth_count_;
  CsvWriter csv_;
};

// The NetCDF history attribute: "<UTC time>: <command line>", each argument
// that a shell would split or expand in single quotes. Returns the length.
std::size_t format_history(char* out, std::size_t cap, int argc, char** argv, const char* utc_time);

}  // namespace depthseries
