/*
 * Runs programs as child processes for the tests, and provides temporary directories and
 * whole-file reads and writes. spawn builds argv, the environment and the child's three
 * descriptors, then forks and execs. pump_once moves one poll round of bytes between the parent's
 * pipe ends and a ChildResult, and reap collects the exit status, killing the child at the
 * deadline. run_child drives these to the end in one call. LiveChild keeps the pipe ends and the
 * result across calls, so a test can wait for text, write input or send a signal before finish.
 */
#include "tests/support/test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// A child that has gone away must not kill the test process when we write
// to its standard input.
const bool sigpipe_ignored = [] {
  // With SIGPIPE ignored, a write to a closed pipe fails with EPIPE, and pump_once treats that as
  // all input written.
  signal(SIGPIPE, SIG_IGN);
  return true;
}();

using Clock = std::chrono::steady_clock;

struct Pipe {
  int r = -1, w = -1;
};

Pipe make_pipe() {
  int fds[2];
  // O_CLOEXEC keeps both ends out of any exec. The child gets its ends only through dup2, whose
  // copies do not carry the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
  return {fds[0], fds[1]};
}

// Resetting to -1 makes a repeated close a no-op, which finish and the destructor rely on.
void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

int decode_status(int wstatus) {
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  // A child ended by a signal is reported the way a shell reports it: SIGKILL (9) gives 137.
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return -1;
}

struct Spawned {
  int pid = -1;
  int in = -1, out = -1, err = -1;  // parent ends; -1 when not a pipe
};

// Everything the child needs is prepared before fork: between fork and exec
// only async-signal-safe calls are made.
Spawned spawn(const std::vector<std::string>& argv, const StdinSource& in,
              const ChildOptions& options, bool stdin_pipe) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_store;
  for (char** e = environ; *e != nullptr; ++e) env_store.emplace_back(*e);
  for (const std::string& e : options.env) env_store.push_back(e);
  std::vector<char*> envp;
  for (const std::string& e : env_store) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int child_in = -1;
  Spawned s;
  bool close_stdin = false;
  // LiveChild passes stdin_pipe true, so it gets a pipe whatever the source says.
  if (stdin_pipe || in.kind == StdinSource::BYTES) {
    Pipe p = make_pipe();
    child_in = p.r;
    s.in = p.w;
  } else if (in.kind == StdinSource::FILE) {
    child_in = open(in.data.c_str(), O_RDONLY | O_CLOEXEC);
    if (child_in < 0) ADD_FAILURE() << "cannot open stdin file " << in.data;
  } else if (in.kind == StdinSource::DEV_NULL) {
    child_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  } else if (in.kind == StdinSource::FD) {
    // The duplicate is numbered 3 or above and shares the caller's file description, so the
    // child's reads advance the caller's offset as well.
    child_in = fcntl(in.fd, F_DUPFD_CLOEXEC, 3);
  } else {
    // CLOSED is the only kind left, and it leaves descriptor 0 closed in the child.
    close_stdin = true;
  }
  // Only err_pipe is created here. out_pipe keeps its -1 ends unless stdout goes to a pipe.
  Pipe out_pipe, err_pipe = make_pipe();
  int child_out = -1;
  if (options.stdout_path.empty()) {
    out_pipe = make_pipe();
    child_out = out_pipe.w;
    s.out = out_pipe.r;
  } else {
    child_out = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  s.err = err_pipe.r;

  const char* cwd = options.cwd.empty() ? nullptr : options.cwd.c_str();
  int pid = fork();
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    // The mask and the handlers are reset because exec keeps blocked and ignored signals. Without
    // the reset, the parent's ignored SIGPIPE would reach the program.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    if (close_stdin) {
      close(0);
    } else if (child_in >= 0) {
      dup2(child_in, 0);
    }
    dup2(child_out, 1);
    dup2(err_pipe.w, 2);
    // Only 0, 1 and 2 reach the program.
    close_range(3, ~0U, 0);
    // 126 and 127 follow the shell's codes for a failed chdir and a failed exec, and they show up
    // in r.status.
    if (cwd != nullptr && chdir(cwd) != 0) _exit(126);
    if (options.max_open_files >= 0) {
      struct rlimit lim;
      lim.rlim_cur = static_cast<rlim_t>(options.max_open_files);
      lim.rlim_max = static_cast<rlim_t>(options.max_open_files);
      setrlimit(RLIMIT_NOFILE, &lim);
    }
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  if (pid < 0) ADD_FAILURE() << "fork failed: " << std::strerror(errno);
  s.pid = pid;
  // The parent closes its copies of the child's ends so that end-of-file on the output pipes can
  // arrive once the child's side closes.
  if (child_in >= 0) close(child_in);
  if (child_out >= 0) close(child_out);
  close(err_pipe.w);
  return s;
}

// Moves bytes: input to the child, its output to the strings. Returns false
// when both output pipes are closed or the deadline passed.
bool pump_once(Spawned& s, const std::string& input, std::size_t& written, ChildResult& r,
               int timeout_ms) {
  pollfd fds[3];
  int n = 0;
  int in_at = -1, out_at = -1, err_at = -1;
  if (s.in >= 0 && written < input.size()) {
    in_at = n;
    fds[n++] = {s.in, POLLOUT, 0};
  }
  if (s.out >= 0) {
    out_at = n;
    fds[n++] = {s.out, POLLIN, 0};
  }
  if (s.err >= 0) {
    err_at = n;
    fds[n++] = {s.err, POLLIN, 0};
  }
  if (n == 0) return false;
  int ready = poll(fds, static_cast<nfds_t>(n), timeout_ms);
  if (ready < 0 && errno == EINTR) return true;
  // A poll error and a timeout both return true, so the caller rechecks its deadline.
  if (ready <= 0) return true;
  char buf[65536];
  if (in_at >= 0 && fds[in_at].revents != 0) {
    ssize_t w = write(s.in, input.data() + written, input.size() - written);
    if (w > 0) written += static_cast<std::size_t>(w);
    // A hard write error, such as EPIPE from a child that closed its stdin, marks all input as
    // written, so the pipe gets closed instead of retried.
    if (w < 0 && errno != EINTR && errno != EAGAIN) written = input.size();
  }
  struct Target {
    int at;
    int* fd;
    std::string* text;
  } targets[2] = {{out_at, &s.out, &r.out}, {err_at, &s.err, &r.err}};
  for (Target& t : targets) {
    if (t.at < 0 || fds[t.at].revents == 0) continue;
    ssize_t got = read(*t.fd, buf, sizeof buf);
    if (got > 0) {
      t.text->append(buf, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      close_fd(*t.fd);
    }
  }
  return true;
}

int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // The value is clamped at 0 because a negative poll timeout would mean waiting forever.
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Waits for the child's end; kills it at the deadline.
void reap(int pid, Clock::time_point deadline, ChildResult& r) {
  int wstatus = 0;
  for (;;) {
    // WNOHANG with a 2 ms sleep lets the deadline be checked. A waitpid error other than EINTR
    // leaves status at -1.
    int got = waitpid(pid, &wstatus, WNOHANG);
    if (got == pid) break;
    if (got < 0 && errno != EINTR) return;
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      // The blocking wait collects the killed child, so no zombie is left.
      waitpid(pid, &wstatus, 0);
      r.timed_out = true;
      ADD_FAILURE() << "child did not end in time; killed";
      break;
    }
    usleep(2000);
  }
  if (!r.timed_out) r.status = decode_status(wstatus);
}

}  // namespace

ChildResult run_child(const std::vector<std::string>& argv, const StdinSource& in,
                      const std::string& cwd) {
  ChildOptions options;
  options.cwd = cwd;
  return run_child(argv, in, options);
}

ChildResult run_child(const std::vector<std::string>& argv, const StdinSource& in,
                      const ChildOptions& options) {
  ChildResult r;
  Spawned s = spawn(argv, in, options, false);
  if (s.pid < 0) return r;
  const std::string input = in.kind == StdinSource::BYTES ? in.data : std::string();
  std::size_t written = 0;
  auto deadline = Clock::now() + std::chrono::seconds(options.timeout_seconds);
  while (Clock::now() < deadline) {
    // The pipe is closed once nothing is left to write, so the child sees end-of-file. For empty
    // BYTES input this happens in the first round.
    if (s.in >= 0 && written >= input.size()) close_fd(s.in);
    if (!pump_once(s, input, written, r, std::min(remaining_ms(deadline), 100))) break;
  }
  close_fd(s.in);
  if (s.out >= 0 || s.err >= 0) {
    // Output still open at the deadline: the child (or a grandchild) hangs.
    kill(s.pid, SIGKILL);
  }
  // reap gets the same deadline, so a child that closed its output but keeps running is killed
  // when that deadline comes.
  reap(s.pid, deadline, r);
  close_fd(s.out);
  close_fd(s.err);
  return r;
}

LiveChild::LiveChild(const std::vector<std::string>& argv, const ChildOptions& options)
    : timeout_seconds_(options.timeout_seconds) {
  // The write end of the stdin pipe stays in in_ for write_input.
  Spawned s = spawn(argv, StdinSource::null(), options, true);
  pid_ = s.pid;
  in_ = s.in;
  out_ = s.out;
  err_ = s.err;
}

LiveChild::~LiveChild() {
  // A child that finish has not collected is killed and waited for, so neither a process nor a
  // zombie outlives the object.
  if (!done_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    int wstatus;
    waitpid(pid_, &wstatus, 0);
  }
  close_fd(in_);
  close_fd(out_);
  close_fd(err_);
}

bool LiveChild::pump(int timeout_ms) {
  // pump reuses pump_once with in set to -1, so it only reads. The out and err ends, possibly
  // closed now, are copied back.
  Spawned s;
  s.in = -1;
  s.out = out_;
  s.err = err_;
  std::size_t written = 0;
  bool more = pump_once(s, std::string(), written, result_, timeout_ms);
  out_ = s.out;
  err_ = s.err;
  return more;
}

bool LiveChild::wait_for(const std::string& text, const std::string& where, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const std::string& seen = where == "out" ? result_.out : result_.err;
    if (seen.find(text) != std::string::npos) return true;
    if (Clock::now() >= deadline) return false;
    // When both pipes have closed, one last search covers what the final pump read.
    if (!pump(std::min(remaining_ms(deadline), 100))) {
      const std::string& last = where == "out" ? result_.out : result_.err;
      return last.find(text) != std::string::npos;
    }
  }
}

bool LiveChild::wait_for_output(const std::string& text, int timeout_ms) {
  return wait_for(text, "out", timeout_ms);
}

bool LiveChild::wait_for_error(const std::string& text, int timeout_ms) {
  return wait_for(text, "err", timeout_ms);
}

void LiveChild::write_input(const std::string& bytes) {
  std::size_t done = 0;
  while (in_ >= 0 && done < bytes.size()) {
    ssize_t w = write(in_, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
}

void LiveChild::close_input() { close_fd(in_); }

void LiveChild::send_signal(int sig) {
  if (!done_ && pid_ > 0) kill(pid_, sig);
}

ChildResult LiveChild::finish() {
  // A second finish returns the stored result without waiting again.
  if (done_) return result_;
  auto deadline = Clock::now() + std::chrono::seconds(timeout_seconds_);
  while (Clock::now() < deadline && pump(std::min(remaining_ms(deadline), 100))) {
  }
  // A pipe still open at the deadline means the child has not let go of it, so it is killed before
  // reap.
  if (out_ >= 0 || err_ >= 0) kill(pid_, SIGKILL);
  reap(pid_, deadline, result_);
  done_ = true;
  close_fd(in_);
  close_fd(out_);
  close_fd(err_);
  return result_;
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/depthseries-test-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  // mkdtemp rewrites the trailing XXXXXX in place, which is why the template is copied into a
  // writable buffer.
  if (mkdtemp(buf.data()) == nullptr) std::abort();
  path_ = buf.data();
}

namespace {
void remove_tree(const std::string& path) {
  struct stat st;
  // lstat is used so that a symlink is unlinked itself rather than followed into its target.
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    chmod(path.c_str(), 0700);  // a test may have made it unreadable
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        remove_tree(path + "/" + e->d_name);
      }
      closedir(d);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}
}  // namespace

TempDir::~TempDir() { remove_tree(path_); }

void write_file(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << "cannot write " << path;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
  close(fd);
  EXPECT_EQ(done, bytes.size());
}

std::string read_file(const std::string& path) {
  std::string text;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened reads the same as an empty file.
  if (fd < 0) return text;
  char buf[65536];
  for (;;) {
    ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buf, static_cast<std::size_t>(got));
  }
  close(fd);
  return text;
}

bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}
