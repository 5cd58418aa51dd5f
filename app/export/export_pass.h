// The scripted pass's side for the CSV and NetCDF formats: the one output
// file is opened with the other files, given the profile header, fed each
// block as it is read, and put in place at the end.
#pragma once

#include "app/export/export_options.h"
#include "profile/profile_types.h"
#include "profile/units.h"

namespace depthseries {

// The unit diagnostics name for the output file: the first output unit.
constexpr int kExportUnit = kScriptedFirstUnit;

void export_open(const ExportOptions& options, const char* profile, const double* depths,
                 int count);
void export_header(const ProfileHeader& header);
void export_block(ProfileBlock& block, int node_count);
void export_finish();

// The NetCDF history attribute: "<UTC time>: <command line>", each argument
// that a shell would split or expand in single quotes. Returns the length.
std::size_t format_history(char* out, std::size_t cap, int argc, char** argv, const char* utc_time);

}  // namespace depthseries
