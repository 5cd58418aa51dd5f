// One whole output file (a CSV file, a NetCDF file, a product CSV, a
// picture). A regular file is written under a temporary name in the final
// name's folder, created afresh and exclusively (never through a link, with
// the permissions the file mode mask leaves, or those of the file it
// replaces), named `.NAME.depthseries-RANDOM.tmp` so that no one can guess it
// and a later run recognises the leftover of a killed one; it stays held
// until the run's OutputCommit puts it in place, together with every other
// output, once the last has finished. A device, pipe or FIFO is streamed:
// opened for writing only, with no temporary and no rename; a standard
// stream by its spelling (stream_name.h) is written through the process's
// own descriptor. The object owns its names and its handles; every write
// goes through its one buffer; every failure comes back as a value.
#pragma once

#include <cstddef>
#include <memory>

#include "app/output/output_problem.h"
#include "recordio/platform/platform.h"

namespace depthseries {

class OutputCommit;

// Why a new file cannot be put in place of `name` by a rename (a file
// mounted on its own, a file of another file system than its folder, a
// folder the process may not write), as the start of a usage error; nullptr
// when nothing bars it. Standard streams, devices and pipes are streamed and
// never barred.
const char* whole_file_refusal(const char* name);

// Room for a final name (links followed) or a temporary name.
constexpr std::size_t kOutputNameMax = 1100;

class OutputFile {
 public:
  enum class Target {
    kTemporary,       // a fresh file in the final name's folder, renamed at commit
    kDirect,          // the final name is a device or a pipe: streamed as it is
    kStandardStream,  // the process's standard output or error, by the name's spelling
  };

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Settles where the bytes of final_name go (nullptr: standard output). A
  // folder named as the file is condition 9, an existing file the process
  // may not write condition 47, a name the system cannot reach (too long)
  // the refused open it would be, as for a depth series file. `unit` names
  // the file in a diagnostic; `commit` puts it in place.
  [[nodiscard]] OutputProblem prepare(const char* final_name, int unit, OutputCommit* commit);
  // Creates the temporary (removing the leftovers of killed runs for the
  // same final name first) or opens the stream, and holds it open.
  [[nodiscard]] OutputProblem open();

  // Buffered writing: room for n bytes at tail() (writing out what is
  // buffered when it lacks room), then advance by what was put there.
  [[nodiscard]] OutputProblem make_room(std::size_t n);
  char* tail() { return buffer_.get() + used_; }
  void advance(std::size_t n) { used_ += n; }
  [[nodiscard]] OutputProblem write(const char* text, std::size_t n);

  // Writes out the buffer and closes the handle: the file is whole, and
  // waits for the commit (a temporary, still held, so that no other run
  // takes it for a killed run's leftover) or is done (a stream).
  [[nodiscard]] OutputProblem finish();

  // A write error met outside the buffer (a library writing through the
  // handle), as this file's problem.
  [[nodiscard]] OutputProblem write_problem(int error) const {
    return problem(kCondWriteError, error);
  }

  // An open of this file (by a library, by its name) that the system
  // refused with system_error, as the refused open it is.
  [[nodiscard]] OutputProblem refused(int system_error) const {
    return refused_by_system(system_error);
  }

  Target target() const { return target_; }
  // The final name as given (what diagnostics show).
  const char* name() const { return shown_; }
  // The name the bytes go to now: the temporary one, or the final one.
  const char* write_name() const { return target_ == Target::kTemporary ? temp_ : final_; }
  PlatformHandle handle() const { return handle_; }

 private:
  friend class OutputCommit;

  // Why a new file cannot be put in place of `name` by a rename (a file
  // mounted on its own, a file of another file system than its folder, a
  // folder the process may not write), as the start of a usage error; nullptr
  // when nothing bars it. Standard streams, devices and pipes are streamed and
  // never barred.
  const char* whole_file_refusal(const char* name);
  // The rename into place (by the commit), with the replaced file's
  // permissions; a replaced file with other names is said on standard error.
  [[nodiscard]] OutputProblem put_in_place();
  [[nodiscard]] OutputProblem flush();
  [[nodiscard]] OutputProblem problem(Condition condition, int error) const;
  OutputProblem refused_open(Condition condition, int error, int system_error) const;
  // The system refused the open: the condition its error maps to.
  OutputProblem refused_by_system(int system_error) const;
  void remove_leftovers();
  // The temporary's name up to its random letters, in temp_.
  [[nodiscard]] bool name_temporary();

  static constexpr std::size_t kBufferSize = 1 << 16;
  char shown_[kOutputNameMax] = {};
  char final_[kOutputNameMax] = {};
  char temp_[kOutputNameMax] = {};
  char note_[2 * kOutputNameMax + 400] = {};
  std::size_t prefix_ = 0;  // the temporary's folder and `.NAME.depthseries-`
  Target target_ = Target::kTemporary;
  int unit_ = 0;
  OutputCommit* commit_ = nullptr;
  int slot_ = -1;  // the temporary's place in the commit's pending files
  PlatformHandle handle_ = kNoHandle;
  PlatformHandle hold_ = kNoHandle;  // a finished temporary's hold until the commit
  StdStream stream_ = StdStream::kOutput;
  bool console_ = false;  // standard output given as "-": shown as the console
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace depthseries
