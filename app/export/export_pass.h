// The scripted pass's side for the CSV and GTN-P formats: the one output
// file is opened with the other files, given the profile header, fed each
// block as it is read, and put in place at the end. The NetCDF format is
// NetcdfOutput (netcdf_output.h).
#pragma once

#include <string>
#include <vector>

#include "app/export/csv_writer.h"
#include "app/export/export_options.h"
#include "app/output/output.h"
#include "app/output/output_commit.h"
#include "app/output/output_file.h"
#include "profile/profile_types.h"
#include "profile/units.h"

namespace depthseries {

// The unit diagnostics name for the output file: the first output unit.
constexpr int kExportUnit = kScriptedFirstUnit;

// The CSV or GTN-P file as an output of the pass.
class ExportOutput final : public Output {
 public:
  ExportOutput(const ExportOptions& options, const double* depths, int count, OutputCommit* commit)
      : options_(options), depths_(depths), depth_count_(count), commit_(commit) {}
  [[nodiscard]] OutputProblem open() override;
  [[nodiscard]] OutputProblem begin(const ProfileHeader& header) override;
  [[nodiscard]] OutputProblem step(const Step& step) override;
  [[nodiscard]] OutputProblem end() override;
  // The samples only.
  [[nodiscard]] bool reads_every_node() const override { return false; }

 private:
  const ExportOptions& options_;
  const double* depths_;
  int depth_count_;
  OutputCommit* commit_;
  OutputFile file_;  // the CSV or GTN-P file
  CsvWriter csv_{&file_};
  std::vector<char> line_;  // a GTN-P line being made
};

// The NetCDF history attribute: "<UTC time>: <command line>".
std::string history_text(const char* utc_time, const std::string& command);

// The profile's header lines as one text: each without its surrounding
// blanks, the empty ones left out, joined by '\n'.
std::string profile_header_text(const ProfileHeader& header);

}  // namespace depthseries
