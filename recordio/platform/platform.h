// Everything the program asks of the operating system, in one small interface.
// One implementation file per platform: platform-posix.cpp, platform-win32.cpp.
// Nothing outside those files includes a system header for files, streams,
// signals or processes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace depthseries {

using PlatformHandle = std::intptr_t;
constexpr PlatformHandle kNoHandle = -1;

enum class StreamKind { kDisk, kConsole, kOther };
enum class StdStream { kInput, kOutput, kError };

// Outcome of platform_open. `error` is the system's own code for a refusal
// (0: connected); the channel layer says which condition it is. `held_back`:
// the file opened but could not be held as asked (another connection's lock,
// a failed status query), which no name-based condition describes.
struct OpenOutcome {
  int error;
  bool held_back;
};

PlatformHandle platform_std_stream(StdStream which);
StreamKind platform_stream_kind(PlatformHandle h);

// What a connection is for. A pipe or FIFO reached by name is opened in the
// one direction it is used: held at both ends, its reader would never see
// the end of the input, nor its writer a broken pipe.
enum class OpenUse {
  kReadWrite,    // reading and writing, a pipe or FIFO too
  kInput,        // read: a disk file as kReadWrite, a pipe for reading only
  kOutput,       // written: a disk file as kReadWrite, a pipe for writing only
  kSharedInput,  // only ever read: for reading only, others may read too
};

// Opens an existing file (create=false) or opens-or-creates it (create=true)
// for reading and writing, others may read but not write. On access denied or
// write protection it retries for reading only and sets *read_only. With
// OpenUse::kSharedInput it opens for reading only (setting *read_only) and
// lets other readers in, never a writer. A directory is refused with the code
// the system gives for writing to one.
OpenOutcome platform_open(const char* path, bool create, PlatformHandle* out, bool* read_only,
                          OpenUse use = OpenUse::kReadWrite);

// Whether a device name that also names the device with an extension
// ("NUL" as in "nul.txt") does so on this platform.
bool platform_device_takes_extension(const char* device);

// The platform's own path of a device that is not a standard stream, by its
// canonical name ("NUL", "PRN", "COM1".."COM4", "LPT1".."LPT4").
const char* platform_device_path(const char* device);

// Reads at most n bytes. Returns the count (0 at end of file or broken pipe),
// or -1 with *error set.
long platform_read(PlatformHandle h, void* buf, std::size_t n, int* error);
// Writes all n bytes in one call where the platform allows. 0 or an error code;
// *written (when given) receives the count written, also on a failure.
int platform_write(PlatformHandle h, const void* buf, std::size_t n,
                   std::size_t* written = nullptr);
int platform_seek_start(PlatformHandle h);
int platform_seek_back(PlatformHandle h, std::size_t n);
int platform_truncate_here(PlatformHandle h);
int platform_close(PlatformHandle h);

// Size of the file behind h and its current position in bytes; -1 where the
// stream has none (used for progress display only).
long long platform_file_size(PlatformHandle h);
long long platform_position(PlatformHandle h);

// Absolute, lexically normalised form of name (NUL-terminated). Returns its
// length, or 0 when it does not fit in cap-1 characters.
std::size_t platform_absolute_path(const char* name, char* out, std::size_t cap);

// Whether two names reach the same file: for existing files the same device
// and file number (links followed), for names not yet made the same resolved
// folder and last component (a dangling link stands for its target). A null
// name stands for standard output. The null device is no file: what goes
// there clobbers nothing. False when the two differ or either cannot be
// resolved.
bool platform_same_file(const char* a, const char* b);

// What a name reaches, taken once, for a check of many names against each
// other without asking the system once for every pair (a run may name a
// thousand outputs). platform_same_identity(platform_file_identity(a),
// platform_file_identity(b)) is platform_same_file(a, b).
struct FileIdentity {
  enum Kind { kUnresolved, kExisting, kNullDevice, kNew } kind = kUnresolved;
  std::uint64_t volume = 0, index = 0;  // an existing file's device and number
  std::string key;                      // a new file's resolved name, as the system spells it
};
FileIdentity platform_file_identity(const char* name);
bool platform_same_identity(const FileIdentity& a, const FileIdentity& b);

// Whether the name reaches a pipe or FIFO (which a writer opens once, and
// which blocks until a reader comes).
bool platform_names_pipe(const char* name);

// The platform's text for an error code, NUL-terminated, never empty.
void platform_error_text(int error, char* out, std::size_t cap);

// A call-stack listing of the calling thread, as text lines. Returns length.
std::size_t platform_stack_listing(char* out, std::size_t cap);

// Masks every floating-point exception; rounding to nearest, double precision.
void platform_fp_setup();

// Console interrupt events: 0 interrupt key, 1 break key, 2 console closed,
// 3 a request to end the process that is no console event (POSIX: SIGTERM,
// and the signals whose default action would end the process without a word:
// SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF).
enum ConsoleEvent { kEventInterrupt = 0, kEventBreak = 1, kEventClose = 2, kEventTerminate = 3 };
// What comes with kEventTerminate: the request's name ("SIGTERM") and the
// exit status the run ends with (128 + the signal's number on POSIX).
struct TerminationRequest {
  const char* name;
  std::uint32_t status;
};
// Arranges that each event calls handler(event, request) on a thread of its
// own; request is nullptr for the console events. A signal the process was
// started to ignore (nohup, a background job), or that something in the
// process already handles (a profiler's timer), stays as it is. Called once
// at start, before any other thread exists. 0, or the platform error when the
// events cannot be taken (no thread could start).
int platform_start_event_thread(void (*handler)(int event, const TerminationRequest* request));
// For the scripted form, before anything is opened: each standard stream that
// is closed gets the null device, so that no file opened later takes its
// place (a library handed standard output's number would write into it).
void platform_fill_standard_streams();
// A write to a pipe whose reader has gone fails with the platform's broken
// pipe error, ending the run through its usual path, instead of ending the
// process at once.
void platform_ignore_broken_pipe();

// Calls fn when the process is about to die of a fault (a crash in a library:
// a bad access, an abort, a trap), then lets the fault end the process as it
// would have. fn runs in a signal handler: it may only remove names.
void platform_on_fault(void (*fn)());

// Exit status for a console event (130, 1, 2 on POSIX).
std::uint32_t platform_event_status(int event);

// Exit status for a 32-bit condition code (the low 8 bits on POSIX).
[[noreturn]] void platform_exit(std::uint32_t code);

// Whole output files, written under a temporary name and renamed into place.
// Each returns 0 or the system's own error code.

// Creates `path`, which must not exist (a link there is refused, not
// followed), for writing only, with the permissions the process's file mode
// mask leaves, and holds it so that platform_remove_if_unheld passes it over.
int platform_create_new(const char* path, PlatformHandle* out);
// Opens an existing file that is not a regular one (a device, a pipe or
// FIFO) for writing only: nothing is created or truncated.
int platform_open_stream(const char* path, PlatformHandle* out);
// Renames `from` to `to` in the same folder, replacing `to` in one step.
int platform_rename(const char* from, const char* to);
// Removes the name. Safe to call at a failed end on any thread: no memory
// is allocated and no lock taken.
int platform_remove(const char* path);
// Makes the folder and its parents where missing (mkdir -p).
int platform_make_folders(const char* path);
// Whether the process may write to the existing file.
bool platform_path_writable(const char* path);
// The name a chain of links ends at (relative targets taken from each
// link's folder), or the name itself when it is no link. False when it
// does not fit in cap-1 characters or the chain does not end.
bool platform_follow_links(const char* path, char* out, std::size_t cap);
// Calls fn for every entry of the folder but "." and "..".
void platform_list_folder(const char* folder, void (*fn)(const char* entry, void* context),
                          void* context);
// Removes a regular file that no process holds (platform_create_new's hold):
// the temporary of a run that was killed. True when it was removed.
bool platform_remove_if_unheld(const char* path);
// n unpredictable bytes, for names that no one can guess. 0 or the error.
int platform_random_bytes(void* out, std::size_t n);

// A C stream that writes to h for a library that writes through one: the
// first write error is kept in `error` (the library may not look), `closed`
// tells whether the library has closed the stream, `bytes` counts what went. The handle stays the
// caller's. nullptr where the platform has no such stream.
struct StreamCheck {
  int error = 0;
  bool closed = false;
  unsigned long long bytes = 0;  // written to h
};
std::FILE* platform_write_stream(PlatformHandle h, StreamCheck* check);

// What a path names, for the hints of a refused open.
enum class PathKind { kMissing, kFile, kFolder, kOther };
PathKind platform_path_kind(const char* path);

// Whether the standard stream is open: a stream closed at start (`>&-`) is
// no place for output. Asked before platform_fill_standard_streams.
bool platform_std_stream_open(StdStream which);

// A second handle on what h is open to, sharing its hold: a temporary stays
// held after the handle it was written through is closed. 0 or the error.
int platform_duplicate(PlatformHandle h, PlatformHandle* out);

// What replacing an existing file by a new one must carry over or warn about.
struct ReplacedFile {
  bool exists = false;   // a file of that name exists (links followed)
  bool regular = false;  // and it is a regular file
  unsigned mode = 0;     // its permission bits (0777)
  unsigned long long owner = 0, group = 0;
  unsigned long long links = 1;  // names the file has (hard links)
};
// The facts of the file the name reaches (links followed). 0 or the error;
// a missing name is 0 with exists false.
int platform_replaced_file(const char* path, ReplacedFile* out);
// Gives the file behind h the old file's permission bits, and its owner and
// group as far as the process may set them (a process that may not keeps
// its own). 0 or the error of the permission bits.
int platform_take_access(PlatformHandle h, const ReplacedFile& old);

// Why a new file made in the folder of `path` cannot be renamed over it.
enum class RenameBar {
  kNone,
  kMountPoint,         // the name is a mount point (a file mounted on its own)
  kOtherFileSystem,    // the name is on another file system than its folder
  kFolderNotWritable,  // no file can be made in its folder
};
// For a name that exists or not; a missing folder is no bar (it is made).
RenameBar platform_rename_bar(const char* path);

// Whether the environment variable is set to a non-empty value.
bool platform_env_set(const char* name);

// Removes the variable from the process's environment (for a library that
// reads it, before the library starts).
void platform_env_unset(const char* name);

// Files the process may hold open at once, raised first to the most the
// system allows it (a scripted run holds one per depth series file).
int platform_open_file_limit();

}  // namespace depthseries
