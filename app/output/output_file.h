// One whole output file (a CSV file, a NetCDF file): written under a
// temporary name beside its final name and renamed into place only once all
// of it is written, so a run that fails or is interrupted midway leaves
// nothing under the final name, and a file there from an earlier run keeps
// its content. A device or pipe is written as it is; standard output too.
// The object owns both names and the handle; every write goes through its
// one buffer; every failure comes back as a value; its owner commits it (or
// lets it be removed at a failed end of the run).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "app/output/output_problem.h"
#include "recordio/platform/platform.h"

namespace depthseries {

// Room for a temporary name: the final name and a suffix.
constexpr std::size_t kOutputNameMax = 1100;

class OutputFile {
 public:
  enum class Target {
    kTemporary,       // a fresh file beside the final name, renamed at commit
    kDirect,          // the final name is a device or a pipe: written as it is
    kStandardOutput,  // the process's standard output
  };

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Settles where the bytes of final_name go (nullptr: standard output); a
  // folder named as the file is condition 9, as for a depth series file.
  // `unit` names the file in a diagnostic.
  [[nodiscard]] OutputProblem prepare(const char* final_name, int unit);
  // Creates (or truncates) the file to write and holds it open.
  [[nodiscard]] OutputProblem open();
  // For a library that writes the file by its name itself: the handle goes,
  // the name stays the object's, to commit or remove.
  void release_handle();

  // Buffered writing: room for n bytes at tail() (writing out what is
  // buffered when it lacks room), then advance by what was put there.
  [[nodiscard]] OutputProblem make_room(std::size_t n);
  char* tail() { return buffer_.get() + used_; }
  void advance(std::size_t n) { used_ += n; }
  [[nodiscard]] OutputProblem write(const char* text, std::size_t n);

  // Writes out the buffer, closes the file and puts it in place.
  [[nodiscard]] OutputProblem commit();

  Target target() const { return target_; }
  const char* name() const { return final_; }
  // The name the bytes go to now: the temporary one, or the final one.
  const char* write_name() const { return target_ == Target::kTemporary ? temp_ : final_; }

 private:
  [[nodiscard]] OutputProblem flush();
  [[nodiscard]] OutputProblem problem(Condition condition, int error) const;
  OutputProblem refused_open(Condition condition, int error, int system_error) const;
  friend void remove_pending_output_file();
  void remove_temporary();

  static constexpr std::size_t kBufferSize = 1 << 16;
  char final_[kOutputNameMax] = {};
  char temp_[kOutputNameMax] = {};
  char note_[2 * kOutputNameMax + 300] = {};
  Target target_ = Target::kTemporary;
  int unit_ = 0;
  std::atomic<PlatformHandle> handle_{kNoHandle};
  bool pending_ = false;  // a temporary file exists that is not in place yet
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace depthseries
