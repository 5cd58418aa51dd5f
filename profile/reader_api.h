// A profile reader for callers other than the program (a binding, a
// parallel pass): each reader owns its channel, buffer and state, so any
// number of them run on any threads; it installs no handler, never ends the
// process and writes nothing on the standard streams. Every failure is
// returned: a call that fails returns false, closes the file and leaves the
// failure (the lines the scripted form would write) in failure().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "profile/profile_reader.h"
#include "profile/profile_types.h"
#include "recordio/ending/record_failure.h"

namespace depthseries {

// One time step of the file: where its first row starts and its time.
struct ProfileStep {
  long long offset;      // byte offset of its first row (-1: a compressed file)
  long long first_line;  // line number of its first row
  StepTime time;
};

// The steps of a file and its node depths where they change: depth set k
// holds from step depth_steps[k] until the next set, node_count values from
// depths[k * node_count].
struct ProfileIndex {
  std::vector<ProfileStep> steps;
  std::vector<long long> depth_steps;
  std::vector<double> depths;
  ProfileEnd end;  // kWhole, or a cut-off end (kCutStep, kBlankLines)
};

class ProfileFileReader {
 public:
  ProfileFileReader();
  ~ProfileFileReader();
  ProfileFileReader(const ProfileFileReader&) = delete;
  ProfileFileReader& operator=(const ProfileFileReader&) = delete;

  // Opens the file (plain or compressed) and reads its header.
  [[nodiscard]] bool open(const char* path);
  int node_count() const { return header_.node_count; }
  int freq_id() const { return header_.freq_id; }
  // Line 1's first 101 characters and line 2's 120, as read.
  std::string first_line() const;
  std::string second_line() const;

  // Reads every step from the first (checking each block as the scripted
  // form does): a row out of place is a failure, a cut-off end is not.
  [[nodiscard]] bool index(ProfileIndex* index);

  // Steps first .. first+count-1 (fewer at the file's end: *read says how
  // many) into rows[s * node_count() + i], node i+1 of step first+s, every
  // field converted. The steps before `first` are passed over unread.
  [[nodiscard]] bool read_rows(long long first, long long count, NodeRow* rows, long long* read);

  // The same steps as samples at depth_count depths, by the program's depth
  // search and interpolation: samples[s * depth_count + k] and
  // found[s * depth_count + k] (false: no pair of nodes brackets depths[k],
  // the sample is left as it was).
  [[nodiscard]] bool read_samples(long long first, long long count, const double* depths,
                                  int depth_count, DepthSample* samples, bool* found,
                                  long long* read);

  // How the last read ended (kWhole until the file's end was met).
  ProfileEnd end() const;
  const RecordFailure& failure() const { return failure_; }

 private:
  bool reopen();
  bool go_to_step(long long first);
  bool next_block();
  void fail_with(const RecordFailure& failure);
  void close();

  std::string path_;
  Channel* channel_ = nullptr;
  std::unique_ptr<ProfileReader> reader_;
  std::unique_ptr<ProfileBlock> block_;
  ProfileHeader header_{0, 0};
  long long next_step_ = 0;  // the step the channel stands at
  bool at_end_ = false;
  bool failed_ = false;
  RecordFailure failure_{};
};

}  // namespace depthseries
