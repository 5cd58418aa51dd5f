// The CF NetCDF-4 file of a scripted run, written one time step at a time
// (a chunk of steps is gathered, then written and compressed): either the
// series at the given depths, (time, depth), or every node of the profile,
// (time, depth) with the node depths as the 1-D coordinate depth(depth),
// taken from the first step. Should a later step's node depths differ, each
// step's are kept in node_depth(time, depth) and the file says so. Both are
// CF discrete sampling geometries (featureType timeSeriesProfile).
#pragma once

#include "app/export/netcdf_extras.h"
#include "profile/profile_types.h"

namespace depthseries {

// The freeze/thaw flag is stored as its character's code, so that no flag is
// lost; these three carry flag meanings.
constexpr short kFlagFrozen = 'F';
constexpr short kFlagPartiallyFrozen = 'P';
constexpr short kFlagThawed = 'T';

class OutputFile;
// Creates the file by the output file's temporary name, which that object
// made and holds. Refusals end the run.
void netcdf_open(OutputFile* output, int unit);

// The dimensions, variables and attributes. source: the profile's path;
// history: the command line.
void netcdf_define_depths(const double* depths, int count, const char* source, const char* history);
void netcdf_define_nodes(int node_count, const char* source, const char* history);

// The profile's own header (freq_id) and what the user adds (site,
// attributes), after the definitions above.
void netcdf_describe(const ProfileHeader& header, const NetcdfExtras& extras);

// One time step (the block's first row gives its time). In depth mode,
// found[k] tells whether samples[k] holds depth k's values; the others are
// written as missing. In node mode, rows 1..node_count of the block.
void netcdf_put_depth_step(const NodeRow& first, const DepthSample* samples, const bool* found);
void netcdf_put_node_step(const ProfileBlock& block);

// Writes the last steps and closes the file; the run's commit puts it in
// place.
void netcdf_close();

}  // namespace depthseries
