// Helpers for tests that run programs as child processes and work with real
// files. POSIX only.
//
// Running a child to its end:
//   ChildResult r = run_child({DEPTHSERIES_PATH}, StdinSource::bytes("x.txt\n"));
//   ChildResult r = run_child(argv, StdinSource::file(path), dir.path());
//   r.status   exit code, or 128 + signal number when a signal ended it
//   r.out      everything the child wrote to standard output (bytes)
//   r.err      everything the child wrote to standard error (bytes)
//   r.timed_out  the child was killed after the timeout (the test also fails)
// Standard input of the child:
//   StdinSource::bytes(s)   s through a pipe, then the pipe is closed
//   StdinSource::file(p)    the file p opened for reading (a redirected disk file)
//   StdinSource::null()     /dev/null
//   StdinSource::closed()   descriptor 0 closed
//   StdinSource::shared_fd(d) a duplicate of the caller's descriptor d, sharing its
//                         file description (read the rest from d afterwards)
// More settings (ChildOptions): cwd, timeout_seconds (20), max_open_files
// (RLIMIT_NOFILE of the child, -1 leaves it), env (extra NAME=VALUE entries),
// stdout_path (standard output to that file, created or cut, instead of
// r.out).
//
// A child that the test talks to while it runs (stdin is a pipe):
//   LiveChild c({DEPTHSERIES_PATH});   // or LiveChild c(argv, options)
//   ASSERT_TRUE(c.wait_for_output("Enter"));  // stdout contains the text
//   c.write_input("0.5\n");
//   c.send_signal(SIGINT);
//   c.close_input();
//   ChildResult r = c.finish();         // waits (timeout), collects the rest
// The destructor kills a child still running.
//
// Files:
//   TempDir dir;   // unique directory, removed with its content at the end
//   dir.path(), dir.file("name") (the path of name inside it)
//   write_file(path, bytes), read_file(path), file_exists(path)
#pragma once

#include <signal.h>

#include <string>
#include <vector>

// SIGTERM and every signal whose default action would end the program on the
// spot: the program ends the run on each with a line naming it.
struct NamedSignal {
  int sig;
  const char* name;
};
inline constexpr NamedSignal kTerminationSignals[] = {
    {SIGTERM, "SIGTERM"}, {SIGUSR1, "SIGUSR1"},     {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"},
    {SIGXCPU, "SIGXCPU"}, {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}};

// Built with a sanitizer: its runtime keeps shadow memory and opens
// descriptors of its own (its memory checks write to a pipe), so tight
// resource limits fail inside the runtime, not in the program.
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

struct ChildResult {
  int status = -1;  // exit code, or 128 + signal
  std::string out, err;
  bool timed_out = false;
};

struct StdinSource {
  enum Kind { BYTES, FILE, DEV_NULL, CLOSED, FD };
  Kind kind = DEV_NULL;
  std::string data;  // BYTES: the bytes; FILE: the path
  int fd = -1;

  static StdinSource bytes(const std::string& s) { return {BYTES, s, -1}; }
  static StdinSource file(const std::string& path) { return {FILE, path, -1}; }
  static StdinSource null() { return {DEV_NULL, "", -1}; }
  static StdinSource closed() { return {CLOSED, "", -1}; }
  static StdinSource shared_fd(int d) { return {FD, "", d}; }
};

struct ChildOptions {
  std::string cwd;
  int timeout_seconds = 20;
  long max_open_files = -1;
  std::vector<std::string> env;  // extra NAME=VALUE
  std::string stdout_path;       // non-empty: stdout goes to this file
};

ChildResult run_child(const std::vector<std::string>& argv, const StdinSource& in,
                      const std::string& cwd = "");
ChildResult run_child(const std::vector<std::string>& argv, const StdinSource& in,
                      const ChildOptions& options);

class LiveChild {
 public:
  explicit LiveChild(const std::vector<std::string>& argv,
                     const ChildOptions& options = ChildOptions());
  ~LiveChild();
  LiveChild(const LiveChild&) = delete;
  LiveChild& operator=(const LiveChild&) = delete;

  // True once stdout holds text (false after timeout_ms or the child's end).
  bool wait_for_output(const std::string& text, int timeout_ms = 20000);
  // The same for standard error.
  bool wait_for_error(const std::string& text, int timeout_ms = 20000);
  void write_input(const std::string& bytes);
  void close_input();
  void send_signal(int sig);
  const std::string& out() const { return result_.out; }
  const std::string& err() const { return result_.err; }
  ChildResult finish();

 private:
  bool pump(int timeout_ms);  // reads what is there; false when both closed
  bool wait_for(const std::string& text, const std::string& where, int timeout_ms);
  int pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  int timeout_seconds_ = 20;
  bool done_ = false;
  ChildResult result_;
};

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
