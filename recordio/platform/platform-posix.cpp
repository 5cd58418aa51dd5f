// The platform interface on POSIX systems (Linux).
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <fenv.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "recordio/platform/platform.h"

namespace depthseries {

namespace {

// A FIFO, or a pipe reached through a path (/dev/stdin, /dev/fd/N).
bool names_a_pipe(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISFIFO(st.st_mode);
}

int open_retrying(const char* path, int flags) {
  for (;;) {
    int fd = open(path, flags, 0666);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

}  // namespace

PlatformHandle platform_std_stream(StdStream which) {
  switch (which) {
    case StdStream::kInput:
      return 0;
    case StdStream::kOutput:
      return 1;
    case StdStream::kError:
      return 2;
  }
  return kNoHandle;
}

StreamKind platform_stream_kind(PlatformHandle h) {
  struct stat st;
  int fd = static_cast<int>(h);
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return StreamKind::kDisk;
  if (isatty(fd)) return StreamKind::kConsole;
  return StreamKind::kOther;
}

OpenOutcome platform_open(const char* path, bool create, PlatformHandle* out, bool* read_only,
                          OpenUse use) {
  *out = kNoHandle;
  *read_only = false;
  // O_NOCTTY: a serial device named as a file must not become our terminal.
  int flags = O_CLOEXEC | O_NOCTTY | (create ? O_CREAT : 0);
  int access = O_RDWR;
  if (use == OpenUse::kSharedInput) {
    access = O_RDONLY;
  } else if (use != OpenUse::kReadWrite && names_a_pipe(path)) {
    // Waits in open() for the other end, as a pipe's user expects.
    access = use == OpenUse::kOutput ? O_WRONLY : O_RDONLY;
  }
  int fd = open_retrying(path, flags | access);
  if (fd < 0 && access == O_RDWR && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    fd = open_retrying(path, flags | O_RDONLY);
    access = O_RDONLY;
  }
  if (fd < 0) return {errno, false};
  *read_only = access == O_RDONLY;

  struct stat st;
  if (fstat(fd, &st) != 0) {
    int error = errno;
    close(fd);
    return {error, true};
  }
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    return {EISDIR, false};
  }
  // With a standard stream closed at start, open() hands out 0, 1 or 2; a
  // file there would receive console output or diagnostics. Move it up.
  if (fd <= 2) {
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    int error = errno;
    close(fd);
    if (moved < 0) return {error, false};
    fd = moved;
  }
  // Others may read but not write: an exclusive lock for a read-write
  // connection, a shared one for reading only. Whole file, bound to this open
  // file description (not the process), so a second connection in the same
  // run conflicts too.
  if (S_ISREG(st.st_mode)) {
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = *read_only ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
      int error = errno;
      close(fd);
      *read_only = false;
      return {error, true};
    }
  }
  *out = fd;
  return {0, false};
}

bool platform_device_takes_extension(const char* device) {
  // Only the console: "con.txt" reaches it, where nothing is lost. "nul.txt"
  // or "aux.csv" are ordinary files here, so no output vanishes unasked.
  return std::strcmp(device, "CON") == 0;
}

const char* platform_device_path(const char* device) {
  static const struct {
    const char* name;
    const char* path;
  } devices[] = {
      {"NUL", "/dev/null"},   {"PRN", "/dev/lp0"},    {"COM1", "/dev/ttyS0"},
      {"COM2", "/dev/ttyS1"}, {"COM3", "/dev/ttyS2"}, {"COM4", "/dev/ttyS3"},
      {"LPT1", "/dev/lp0"},   {"LPT2", "/dev/lp1"},   {"LPT3", "/dev/lp2"},
      {"LPT4", "/dev/lp3"},
  };
  for (const auto& d : devices) {
    if (std::strcmp(d.name, device) == 0) return d.path;
  }
  return "/dev/null";
}

long platform_read(PlatformHandle h, void* buf, std::size_t n, int* error) {
  for (;;) {
    ssize_t got = read(static_cast<int>(h), buf, n);
    if (got >= 0) return static_cast<long>(got);
    if (errno == EINTR) continue;
    *error = errno;
    return -1;
  }
}

int platform_write(PlatformHandle h, const void* buf, std::size_t n, std::size_t* written) {
  const char* p = static_cast<const char*>(buf);
  std::size_t done = 0;
  int error = 0;
  do {
    ssize_t put = write(static_cast<int>(h), p + done, n - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(put);
  } while (done < n);
  if (written != nullptr) *written = done;
  return error;
}

int platform_seek_start(PlatformHandle h) {
  return lseek(static_cast<int>(h), 0, SEEK_SET) < 0 ? errno : 0;
}

int platform_seek_back(PlatformHandle h, std::size_t n) {
  off_t back = -static_cast<off_t>(n);
  return lseek(static_cast<int>(h), back, SEEK_CUR) < 0 ? errno : 0;
}

int platform_truncate_here(PlatformHandle h) {
  int fd = static_cast<int>(h);
  off_t here = lseek(fd, 0, SEEK_CUR);
  if (here < 0) return errno;
  // Nothing to cut (a new file): no call. On ext4 a truncation to zero,
  // even of an empty file, makes the close write the file's data out at
  // once (a guard for files replaced by truncation), which a run of many
  // new depth files waits for.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == here) return 0;
  for (;;) {
    if (ftruncate(fd, here) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

int platform_close(PlatformHandle h) {
  // On Linux the descriptor is gone even when close reports EINTR.
  if (close(static_cast<int>(h)) != 0 && errno != EINTR) return errno;
  return 0;
}

std::size_t platform_absolute_path(const char* name, char* out, std::size_t cap) {
  if (cap == 0) return 0;
  char joined[2 * PATH_MAX + 2];
  std::size_t name_len = std::strlen(name);
  std::size_t len = 0;
  if (name[0] != '/') {
    if (getcwd(joined, PATH_MAX + 1) == nullptr) return 0;
    len = std::strlen(joined);
    joined[len++] = '/';
  }
  if (len + name_len + 1 > sizeof joined) return 0;
  std::memcpy(joined + len, name, name_len + 1);
  len += name_len;

  // Fold "." and ".." component by component; no links are followed.
  std::size_t o = 0;
  std::size_t i = 0;
  while (i < len) {
    while (i < len && joined[i] == '/') ++i;
    std::size_t start = i;
    while (i < len && joined[i] != '/') ++i;
    std::size_t part = i - start;
    if (part == 0 || (part == 1 && joined[start] == '.')) continue;
    if (part == 2 && joined[start] == '.' && joined[start + 1] == '.') {
      while (o > 0 && out[o - 1] != '/') --o;
      if (o > 0) --o;  // the '/' before the dropped component
      continue;
    }
    if (o + 1 + part + 1 > cap) return 0;
    out[o++] = '/';
    std::memcpy(out + o, joined + start, part);
    o += part;
  }
  if (o == 0) {
    if (cap < 2) return 0;
    out[o++] = '/';
  }
  out[o] = '\0';
  return o;
}

namespace {

// The folder of a name not yet made, resolved, with the last component: the
// name it will be made under. Links along the way are followed.
bool new_file_key(const char* name, std::string* key) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char target[PATH_MAX];
    ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    std::size_t slash = path.rfind('/');
    if (target[0] == '/' || slash == std::string::npos)
      path = target;
    else
      path = path.substr(0, slash + 1) + target;
  }
  std::size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  char resolved[PATH_MAX];
  if (realpath(folder.c_str(), resolved) == nullptr &&
      platform_absolute_path(folder.c_str(), resolved, sizeof resolved) == 0)
    return false;
  *key = std::string(resolved) + "/" + last;
  return true;
}

bool identity(const char* name, struct stat* st) {
  return name == nullptr ? fstat(1, st) == 0 : stat(name, st) == 0;
}

}  // namespace

bool platform_names_pipe(const char* name) { return names_a_pipe(name); }

FileIdentity platform_file_identity(const char* name) {
  FileIdentity id;
  struct stat st;
  if (identity(name, &st)) {
    // The null device is no file: what goes there clobbers nothing.
    struct stat null_device;
    bool null = stat("/dev/null", &null_device) == 0 && st.st_dev == null_device.st_dev &&
                st.st_ino == null_device.st_ino;
    id.kind = null ? FileIdentity::kNullDevice : FileIdentity::kExisting;
    id.volume = static_cast<std::uint64_t>(st.st_dev);
    id.index = static_cast<std::uint64_t>(st.st_ino);
  } else if (name != nullptr && new_file_key(name, &id.key)) {
    id.kind = FileIdentity::kNew;
  }
  return id;
}

bool platform_same_identity(const FileIdentity& a, const FileIdentity& b) {
  if (a.kind == FileIdentity::kExisting && b.kind == FileIdentity::kExisting)
    return a.volume == b.volume && a.index == b.index;
  return a.kind == FileIdentity::kNew && b.kind == FileIdentity::kNew && a.key == b.key;
}

bool platform_same_file(const char* a, const char* b) {
  return platform_same_identity(platform_file_identity(a), platform_file_identity(b));
}

namespace {

// Moves a descriptor off 0, 1 and 2 (a standard stream closed at start).
int above_standard(int fd) {
  if (fd > 2) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  int error = errno;
  close(fd);
  errno = error;
  return moved;
}

// The hold of a temporary: a write lock of the open file description, which
// a later run tests to tell a live temporary from a killed run's.
bool hold_file(int fd) {
  struct flock lock;
  std::memset(&lock, 0, sizeof lock);
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

int platform_create_new(const char* path, PlatformHandle* out) {
  *out = kNoHandle;
  int fd = open_retrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  fd = above_standard(fd);
  if (fd < 0) {
    int error = errno;
    unlink(path);
    return error;
  }
  // A file system without locks still gets the file; only the stale check
  // of a later run will not see the hold.
  (void)hold_file(fd);
  *out = fd;
  return 0;
}

int platform_open_stream(const char* path, PlatformHandle* out) {
  *out = kNoHandle;
  int fd = open_retrying(path, O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  fd = above_standard(fd);
  if (fd < 0) return errno;
  *out = fd;
  return 0;
}

int platform_rename(const char* from, const char* to) { return rename(from, to) == 0 ? 0 : errno; }

int platform_remove(const char* path) { return unlink(path) == 0 ? 0 : errno; }

int platform_make_folders(const char* path) {
  std::string p = path;
  struct stat st;
  if (stat(p.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  for (std::size_t i = 1; i <= p.size(); ++i) {
    if (i < p.size() && p[i] != '/') continue;
    std::string part = p.substr(0, i);
    if (mkdir(part.c_str(), 0777) == 0 || errno == EEXIST) continue;
    return errno;
  }
  if (stat(p.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

bool platform_path_writable(const char* path) {
  return faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0;
}

bool platform_follow_links(const char* path, char* out, std::size_t cap) {
  std::string p = path;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    if (hops == 40) return false;
    char target[PATH_MAX];
    ssize_t n = readlink(p.c_str(), target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    std::size_t slash = p.rfind('/');
    if (target[0] == '/' || slash == std::string::npos)
      p = target;
    else
      p = p.substr(0, slash + 1) + target;
  }
  if (p.size() + 1 > cap) return false;
  std::memcpy(out, p.c_str(), p.size() + 1);
  return true;
}

void platform_list_folder(const char* folder, void (*fn)(const char* entry, void* context),
                          void* context) {
  DIR* d = opendir(folder);
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    fn(e->d_name, context);
  }
  closedir(d);
}

bool platform_remove_if_unheld(const char* path) {
  int fd = open_retrying(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat held, named;
  bool removed = false;
  // Still the same file under the name once the hold is ours.
  if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && hold_file(fd) && lstat(path, &named) == 0 &&
      named.st_dev == held.st_dev && named.st_ino == held.st_ino)
    removed = unlink(path) == 0;
  close(fd);
  return removed;
}

int platform_random_bytes(void* out, std::size_t n) {
  char* p = static_cast<char*>(out);
  while (n > 0) {
    ssize_t got = getrandom(p, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return 0;
}

namespace {

struct CheckedStream {
  int fd;
  StreamCheck* check;
};

ssize_t checked_write(void* cookie, const char* buf, size_t n) {
  auto* s = static_cast<CheckedStream*>(cookie);
  if (s->check->error != 0) {
    errno = s->check->error;
    return -1;
  }
  std::size_t written = 0;
  int error = platform_write(s->fd, buf, n, &written);
  s->check->bytes += written;
  if (error != 0) {
    s->check->error = error;
    errno = error;
    return written > 0 ? static_cast<ssize_t>(written) : -1;
  }
  return static_cast<ssize_t>(n);
}

int checked_close(void* cookie) {
  auto* s = static_cast<CheckedStream*>(cookie);
  s->check->closed = true;
  delete s;
  return 0;
}

}  // namespace

std::FILE* platform_write_stream(PlatformHandle h, StreamCheck* check) {
  *check = StreamCheck{};
  auto* s = new CheckedStream{static_cast<int>(h), check};
  cookie_io_functions_t io{};
  io.write = checked_write;
  io.close = checked_close;
  std::FILE* f = fopencookie(s, "wb", io);
  if (f == nullptr) {
    check->error = errno;
    delete s;
  }
  return f;
}

void platform_error_text(int error, char* out, std::size_t cap) {
  if (cap == 0) return;
  char buf[256];
  const char* text = strerror_r(error, buf, sizeof buf);  // GNU form
  if (text == nullptr || text[0] == '\0') text = "Unknown error";
  std::size_t n = std::strlen(text);
  if (n >= cap) n = cap - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

std::size_t platform_stack_listing(char* out, std::size_t cap) {
  if (cap == 0) return 0;
  void* frames[64];
  int count = backtrace(frames, 64);
  char** names = backtrace_symbols(frames, count);
  std::size_t o = 0;
  // Frame 0 is this function.
  for (int i = 1; i < count; ++i) {
    char line[512];
    const char* name = names != nullptr ? names[i] : "?";
    int n = snprintf(line, sizeof line, "  #%-2d %s\n", i - 1, name);
    if (n <= 0) continue;
    std::size_t len =
        static_cast<std::size_t>(n) < sizeof line ? static_cast<std::size_t>(n) : sizeof line - 1;
    if (o + len >= cap) break;
    std::memcpy(out + o, line, len);
    o += len;
  }
  std::free(names);
  out[o] = '\0';
  return o;
}

void platform_fp_setup() {
  fedisableexcept(FE_ALL_EXCEPT);
  fesetround(FE_TONEAREST);
}

namespace {

void (*event_handler)(int, const TerminationRequest*) = nullptr;
sigset_t event_signals;

// The signals the event thread takes: those of the three console events, and
// every signal whose default action would end the process on the spot,
// leaving the files under temporary names behind. Each of the latter ends the
// run as a termination with 128 + its number, the status a shell shows for a
// process the signal killed; the process exits with it after its cleanup
// rather than dying of the signal again (no core file of a SIGXCPU after an
// orderly end).
struct Taken {
  int sig;
  int event;
  const char* name;
};
constexpr Taken kTaken[] = {
    {SIGINT, kEventInterrupt, "SIGINT"},       {SIGQUIT, kEventBreak, "SIGQUIT"},
    {SIGHUP, kEventClose, "SIGHUP"},           {SIGTERM, kEventTerminate, "SIGTERM"},
    {SIGUSR1, kEventTerminate, "SIGUSR1"},     {SIGUSR2, kEventTerminate, "SIGUSR2"},
    {SIGALRM, kEventTerminate, "SIGALRM"},     {SIGXCPU, kEventTerminate, "SIGXCPU"},
    {SIGVTALRM, kEventTerminate, "SIGVTALRM"}, {SIGPROF, kEventTerminate, "SIGPROF"},
};

void* event_loop(void*) {
  for (;;) {
    int sig = 0;
    if (sigwait(&event_signals, &sig) != 0) continue;
    for (const Taken& t : kTaken) {
      if (t.sig != sig) continue;
      TerminationRequest request{t.name, 128u + static_cast<std::uint32_t>(sig)};
      event_handler(t.event, t.event == kEventTerminate ? &request : nullptr);
    }
  }
  return nullptr;
}

// Whether the signal still has its default action. One ignored when we
// started (SIGHUP under nohup, SIGINT and SIGQUIT in a background job) was
// ignored on purpose by whoever started us; one with a handler already (a
// profiler's SIGPROF, set before main) belongs to that code.
bool default_at_start(int sig) {
  struct sigaction now;
  if (sigaction(sig, nullptr, &now) != 0) return false;
  if ((now.sa_flags & SA_SIGINFO) != 0) return false;
  return now.sa_handler == SIG_DFL;
}

}  // namespace

int platform_start_event_thread(void (*handler)(int event, const TerminationRequest* request)) {
  event_handler = handler;
  // A file-size limit then shows as a failed write, not a silent death.
  signal(SIGXFSZ, SIG_IGN);
  sigemptyset(&event_signals);
  for (const Taken& t : kTaken) {
    if (default_at_start(t.sig)) sigaddset(&event_signals, t.sig);
  }
  // Blocked here, before any other thread exists, so every thread inherits
  // the mask and only the waiting thread ever takes these signals.
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &event_signals, &before);
  pthread_t thread;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  int error = pthread_create(&thread, &attr, event_loop, nullptr);
  pthread_attr_destroy(&attr);
  // Nobody would take them: back to their default actions.
  if (error != 0) pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return error;
}

void platform_fill_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: the one that is closed.
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) close(opened);
  }
}

void platform_ignore_broken_pipe() { signal(SIGPIPE, SIG_IGN); }

namespace {

constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGABRT, SIGTRAP, SIGILL, SIGFPE};
constexpr int kFaultCount = sizeof kFaults / sizeof kFaults[0];
void (*fault_fn)() = nullptr;
struct sigaction fault_before[kFaultCount];

void on_fault(int sig) {
  if (void (*fn)() = fault_fn) {
    fault_fn = nullptr;
    fn();
  }
  // The disposition from before (the default, or a sanitizer's) takes the
  // fault again: the process ends as it would have without us.
  for (int i = 0; i < kFaultCount; ++i)
    if (kFaults[i] == sig) sigaction(sig, &fault_before[i], nullptr);
  raise(sig);
}

}  // namespace

void platform_on_fault(void (*fn)()) {
  fault_fn = fn;
  struct sigaction a;
  std::memset(&a, 0, sizeof a);
  a.sa_handler = on_fault;
  sigemptyset(&a.sa_mask);
  a.sa_flags = SA_NODEFER;
  for (int i = 0; i < kFaultCount; ++i) sigaction(kFaults[i], &a, &fault_before[i]);
}

std::uint32_t platform_event_status(int event) {
  switch (event) {
    case kEventInterrupt:
      return 130;  // 128 + SIGINT: a cut-short run never reports success
    case kEventBreak:
      return 1;
    default:
      return 2;
  }
}

[[noreturn]] void platform_exit(std::uint32_t code) { _exit(static_cast<int>(code & 0xFFu)); }

long long platform_file_size(PlatformHandle h) {
  struct stat st;
  if (fstat(static_cast<int>(h), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

long long platform_position(PlatformHandle h) {
  off_t here = lseek(static_cast<int>(h), 0, SEEK_CUR);
  return here < 0 ? -1 : static_cast<long long>(here);
}

PathKind platform_path_kind(const char* path) {
  struct stat s;
  if (stat(path, &s) != 0) return PathKind::kMissing;
  if (S_ISDIR(s.st_mode)) return PathKind::kFolder;
  return S_ISREG(s.st_mode) ? PathKind::kFile : PathKind::kOther;
}

bool platform_env_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

void platform_env_unset(const char* name) { (void)unsetenv(name); }

int platform_open_file_limit() {
  rlimit r;
  if (getrlimit(RLIMIT_NOFILE, &r) != 0) return 256;
  if (r.rlim_cur != r.rlim_max) {
    rlimit raised = r;
    raised.rlim_cur = r.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) r = raised;
  }
  if (r.rlim_cur == RLIM_INFINITY || r.rlim_cur > static_cast<rlim_t>(INT_MAX)) return INT_MAX;
  return static_cast<int>(r.rlim_cur);
}

}  // namespace depthseries

namespace depthseries {

namespace {

// The folder part of a name: up to its last '/', or "." for a bare name.
std::string folder_of(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return ".";
  if (slash == path) return "/";
  return std::string(path, static_cast<std::size_t>(slash - path));
}

}  // namespace

bool platform_std_stream_open(StdStream which) {
  int fd = static_cast<int>(platform_std_stream(which));
  return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

int platform_duplicate(PlatformHandle h, PlatformHandle* out) {
  int fd = fcntl(static_cast<int>(h), F_DUPFD_CLOEXEC, 3);
  *out = fd < 0 ? kNoHandle : fd;
  return fd < 0 ? errno : 0;
}

int platform_replaced_file(const char* path, ReplacedFile* out) {
  *out = ReplacedFile{};
  struct stat st;
  if (stat(path, &st) != 0) return errno == ENOENT ? 0 : errno;
  out->exists = true;
  out->regular = S_ISREG(st.st_mode);
  out->mode = static_cast<unsigned>(st.st_mode & 0777);
  out->owner = st.st_uid;
  out->group = st.st_gid;
  out->links = st.st_nlink;
  return 0;
}

int platform_take_access(PlatformHandle h, const ReplacedFile& old) {
  int fd = static_cast<int>(h);
  uid_t owner = static_cast<uid_t>(old.owner);
  gid_t group = static_cast<gid_t>(old.group);
  // The owner only where the process may give files away (root); the group
  // where the process belongs to it; else the new file keeps the process's.
  bool given = fchown(fd, owner, group) == 0 || fchown(fd, static_cast<uid_t>(-1), group) == 0;
  (void)given;
  // After the owner: a change of owner may clear permission bits.
  return fchmod(fd, static_cast<mode_t>(old.mode & 0777)) == 0 ? 0 : errno;
}

RenameBar platform_rename_bar(const char* path) {
  std::string folder = folder_of(path);
  struct stat dir;
  // A folder still to be made, or one the open will refuse, is no bar here.
  if (stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) return RenameBar::kNone;
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return RenameBar::kFolderNotWritable;
  struct stat st;
  if (stat(path, &st) != 0) return RenameBar::kNone;
  // A file mounted on its own (a container's single-file volume) shares its
  // folder's device when it comes from the same file system: only the
  // system's mount-root mark tells it.
  struct statx sx;
  if (statx(AT_FDCWD, path, 0, STATX_BASIC_STATS, &sx) == 0 &&
      (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
      (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0)
    return RenameBar::kMountPoint;
  if (st.st_dev != dir.st_dev) return RenameBar::kOtherFileSystem;
  return RenameBar::kNone;
}

}  // namespace depthseries
