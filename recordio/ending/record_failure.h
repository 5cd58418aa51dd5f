// A failed statement as a value, for a caller that is not the program: a
// library caller gets it where the program would end the run.
#pragma once

#include <cstddef>
#include <exception>

namespace depthseries {

// What the scripted form would write on standard error, and its parts.
struct RecordFailure {
  int condition;       // the condition number (0: a failure of the program's own words)
  int unit;            // the unit the diagnostic names
  int platform_error;  // the system's error, 0 where none
  int status;          // the exit status the program would end with
  long long line;      // the profile line being read (0: none); set by the profile reader
  char insert[264];    // the file (or internal record) name the diagnostic names
  // The lines, each "depthseries: ..." and a line end, as the scripted form
  // writes them (no call-stack listing).
  char text[2048];
};

// The exception that carries a RecordFailure out of the statement, thrown
// only on a thread in library mode (LibraryCaller): the program never sets
// that mode, so its ends stay as they are.
class RecordFailureError : public std::exception {
 public:
  explicit RecordFailureError(const RecordFailure& failure) : failure_(failure) {}
  const char* what() const noexcept override { return failure_.text; }
  const RecordFailure& failure() const noexcept { return failure_; }

 private:
  RecordFailure failure_;
};

// Library mode for the calling thread while the object lives: a severe
// condition, a refused open and a failed end throw RecordFailureError in
// place of writing the diagnostic and ending the process. Nested scopes
// restore the mode they found.
class LibraryCaller {
 public:
  LibraryCaller();
  ~LibraryCaller();
  LibraryCaller(const LibraryCaller&) = delete;
  LibraryCaller& operator=(const LibraryCaller&) = delete;

 private:
  bool previous_;
};

// Whether the calling thread is in library mode.
bool library_caller();

}  // namespace depthseries
