// The CF NetCDF-4 file of a scripted run, written one time step at a time
// (a chunk of steps is gathered, then written and compressed): either the
// series at the given depths, (time, depth), or every node of the profile,
// (time, depth) with the node depths as the 1-D coordinate depth(depth),
// taken from the first step. Should a later step's node depths differ, each
// step's are kept in node_depth(time, depth) and the file says so. Both are
// CF discrete sampling geometries (featureType timeSeriesProfile).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/export/netcdf_extras.h"
#include "app/export/netcdf_variables.h"
#include "app/output/output_file.h"
#include "app/output/output_problem.h"
#include "profile/profile_types.h"

namespace depthseries {

// The freeze/thaw flag is stored as its character's code, so that no flag is
// lost; these three carry flag meanings.
constexpr short kFlagFrozen = 'F';
constexpr short kFlagPartiallyFrozen = 'P';
constexpr short kFlagThawed = 'T';

// What the file says of where it comes from: global attributes.
struct NetcdfSource {
  const char* path;         // the profile's path
  const char* history;      // "<UTC time>: <command line>"
  const char* header_text;  // the profile's header lines, joined by '\n'
};

// One NetCDF file. Every call gives back the first problem the library or
// the file met (and does nothing more once there is one): the pass raises
// it.
class NetcdfWriter {
 public:
  // Creates the file by the output file's temporary name, which that object
  // made and holds (and finishes at close).
  [[nodiscard]] OutputProblem open(OutputFile* output, int unit);

  // The dimensions, variables and attributes, then the profile's own header
  // (freq_id) and what the user adds (site, attributes).
  [[nodiscard]] OutputProblem define_depths(const double* depths, int count,
                                            const NetcdfSource& source);
  [[nodiscard]] OutputProblem define_nodes(int node_count, const NetcdfSource& source);
  void describe(const ProfileHeader& header, const NetcdfExtras& extras);

  // One time step (the block's first row gives its time). In depth mode,
  // found[k] tells whether samples[k] holds depth k's values; the others are
  // written as missing. In node mode, rows 1..node_count of the block.
  [[nodiscard]] OutputProblem put_depth_step(const NodeRow& first, const DepthSample* samples,
                                             const bool* found);
  [[nodiscard]] OutputProblem put_node_step(const ProfileBlock& block);

  // Writes the last steps and closes the file; the run's commit puts it in
  // place.
  [[nodiscard]] OutputProblem close();

 private:
  void check(int status, const char* what);
  void put_text(int var, const char* name, const char* text);
  void put_depth_attributes(int var);
  void define_values(const int* dims);
  void compress(int var);
  void define_common(const char* space_name, std::size_t width, const NetcdfSource& source);
  void define_site(int* latitude, int* longitude, int* station);
  void put_user_attributes(const char* only_var);
  void end_definitions();
  void write_chunk();
  void depths_begin_to_vary();
  std::size_t begin_step(const NodeRow& first);
  // The five values, the flag and the class of a sample or a row, at place
  // `at` of the chunk.
  template <typename Place>
  void store_place(std::size_t at, const Place& p);

  OutputFile* output_ = nullptr;
  OutputProblem problem_;
  char note_[512] = {};
  int ncid_ = -1;
  int unit_ = 0;
  bool nodes_ = false;
  bool defining_ = true;
  int time_dim_ = -1, space_dim_ = -1, class_dim_ = -1;
  int time_var_ = -1, depth_var_ = -1, node_var_ = -1, flag_var_ = -1, class_var_ = -1;
  int value_vars_[kValueCount] = {};
  // Node mode: the first step's node depths (the coordinate), and whether a
  // later step's differ (then node_depth_var_ holds each step's).
  std::vector<double> first_depths_;
  bool depths_vary_ = false;
  int node_depth_var_ = -1;
  std::int32_t freq_id_ = 0;
  const NetcdfExtras* extras_ = nullptr;
  // The time units name the first step's year.
  std::int32_t base_year_ = 1970;
  std::size_t width_ = 0;        // depths or nodes
  std::size_t chunk_steps_ = 0;  // time steps per chunk
  std::size_t filled_ = 0;       // steps gathered, not yet written
  std::size_t written_ = 0;      // steps in the file
  // The chunk being gathered: times, then width_ values a step.
  std::vector<double> times_;
  std::vector<double> values_[kValueCount];
  std::vector<double> node_depths_;
  std::vector<int> node_numbers_;
  std::vector<short> flags_;
  std::vector<char> classes_;
};

}  // namespace depthseries
