// The platform interface on Windows, in Win32 terms. File names arrive as
// UTF-8 and are handed to the system as UTF-16; texts from the system are
// handed back as UTF-8.
// rand_s is declared only when asked for before the C library headers.
#define _CRT_RAND_S
#include "recordio/platform/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <float.h>
#include <stdlib.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace depthseries {

namespace {

// Wide names longer than this are refused as too long by the system anyway.
constexpr int kWideNameMax = 4096;

HANDLE to_win(PlatformHandle h) { return reinterpret_cast<HANDLE>(h); }
PlatformHandle from_win(HANDLE h) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return kNoHandle;
  return reinterpret_cast<PlatformHandle>(h);
}

// UTF-8 to UTF-16, NUL-terminated. False when the text is not UTF-8 or does
// not fit.
bool widen(const char* text, wchar_t* out, int cap) {
  if (text[0] == '\0') {
    out[0] = L'\0';
    return true;
  }
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out, cap);
  return n > 0;
}

// UTF-16 to UTF-8, NUL-terminated. Returns the length without the NUL, or 0
// when it does not fit in cap-1 bytes.
std::size_t narrow(const wchar_t* text, char* out, std::size_t cap) {
  if (cap == 0) return 0;
  int limit = cap > 0x7fffffff ? 0x7fffffff : static_cast<int>(cap);
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, limit, nullptr, nullptr);
  if (n <= 0) {
    out[0] = '\0';
    return 0;
  }
  return static_cast<std::size_t>(n - 1);
}

bool is_console(HANDLE h) {
  DWORD mode = 0;
  return GetFileType(h) == FILE_TYPE_CHAR && GetConsoleMode(h, &mode) != 0;
}

HANDLE open_wide(const wchar_t* name, DWORD access, bool create) {
  return CreateFileW(name, access, FILE_SHARE_READ, nullptr, create ? OPEN_ALWAYS : OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool is_directory(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(h, &info) == 0) return false;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Set by the console event routine before it calls the handler, so that a
// console read cut short by the same key press waits for the handler instead
// of reporting end of file.
std::atomic<bool> event_arrived{false};
void (*event_handler)(int, const TerminationRequest*) = nullptr;

BOOL WINAPI console_event_routine(DWORD type) {
  int event;
  switch (type) {
    case CTRL_C_EVENT:
      event = kEventInterrupt;
      break;
    case CTRL_BREAK_EVENT:
      event = kEventBreak;
      break;
    case CTRL_CLOSE_EVENT:
      event = kEventClose;
      break;
    default:
      return FALSE;  // log-off, shutdown: the system's own handling
  }
  event_arrived.store(true);
  event_handler(event, nullptr);  // ends the process
  return TRUE;
}

// A console read cut short (nothing read, or aborted) may be the interrupt
// key rather than the end of input: the system ends the read and runs the
// event routine on another thread. Give that routine time to arrive; once it
// has, this thread only waits for it to end the process.
void wait_if_interrupted() {
  for (int i = 0; i < 20 && !event_arrived.load(); ++i) Sleep(10);
  if (!event_arrived.load()) return;
  for (;;) Sleep(INFINITE);
}

}  // namespace

PlatformHandle platform_std_stream(StdStream which) {
  DWORD id = which == StdStream::kInput    ? STD_INPUT_HANDLE
             : which == StdStream::kOutput ? STD_OUTPUT_HANDLE
                                           : STD_ERROR_HANDLE;
  return from_win(GetStdHandle(id));
}

StreamKind platform_stream_kind(PlatformHandle h) {
  HANDLE w = to_win(h);
  switch (GetFileType(w)) {
    case FILE_TYPE_DISK:
      return StreamKind::kDisk;
    case FILE_TYPE_CHAR:
      return is_console(w) ? StreamKind::kConsole : StreamKind::kOther;
    default:
      return StreamKind::kOther;
  }
}

OpenOutcome platform_open(const char* path, bool create, PlatformHandle* out, bool* read_only,
                          OpenUse use) {
  *out = kNoHandle;
  *read_only = false;
  if (path[0] == '\0') return {ERROR_FILE_NOT_FOUND, false};
  wchar_t wide[kWideNameMax];
  // Not UTF-8, or longer than any name the system takes.
  if (!widen(path, wide, kWideNameMax)) return {ERROR_INVALID_NAME, false};
  // Reading only lets other readers in (they share reading); a writer asks
  // for a write access that no reader shares.
  bool shared = use == OpenUse::kSharedInput;
  HANDLE h = open_wide(wide, shared ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE, create);
  if (h != INVALID_HANDLE_VALUE && shared) *read_only = true;
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (shared || (error != ERROR_ACCESS_DENIED && error != ERROR_WRITE_PROTECT)) {
      return {static_cast<int>(error), false};
    }
    h = open_wide(wide, GENERIC_READ, create);
    if (h == INVALID_HANDLE_VALUE) return {static_cast<int>(GetLastError()), false};
    *read_only = true;
  }
  if (is_directory(h)) {
    CloseHandle(h);
    *read_only = false;
    // What the system itself answers when a folder is opened as a file.
    return {ERROR_ACCESS_DENIED, false};
  }
  *out = from_win(h);
  return {0, false};
}

bool platform_device_takes_extension(const char*) {
  // The system's own rule: "nul.txt" is the null device.
  return true;
}

const char* platform_device_path(const char* device) {
  // The system opens its devices by their own names.
  return device;
}

long platform_read(PlatformHandle h, void* buf, std::size_t n, int* error) {
  HANDLE w = to_win(h);
  DWORD want = n > 0x40000000u ? 0x40000000u : static_cast<DWORD>(n);
  DWORD got = 0;
  if (ReadFile(w, buf, want, &got, nullptr) == 0) {
    DWORD e = GetLastError();
    if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) return 0;
    if (e == ERROR_OPERATION_ABORTED && is_console(w)) wait_if_interrupted();
    *error = static_cast<int>(e);
    return -1;
  }
  if (got == 0 && want > 0 && is_console(w)) wait_if_interrupted();
  return static_cast<long>(got);
}

int platform_write(PlatformHandle h, const void* buf, std::size_t n, std::size_t* written) {
  const char* p = static_cast<const char*>(buf);
  std::size_t total = 0;
  int error = 0;
  while (n > 0) {
    DWORD chunk = n > 0x40000000u ? 0x40000000u : static_cast<DWORD>(n);
    DWORD done = 0;
    if (WriteFile(to_win(h), p, chunk, &done, nullptr) == 0) {
      error = static_cast<int>(GetLastError());
      total += done;
      break;
    }
    if (done == 0) {
      error = static_cast<int>(ERROR_WRITE_FAULT);
      break;
    }
    p += done;
    n -= done;
    total += done;
  }
  if (written != nullptr) *written = total;
  return error;
}

namespace {

// Pipes and the console have no position; the system does not always say
// so itself.
int move_position(HANDLE h, LONGLONG distance, DWORD method) {
  if (GetFileType(h) == FILE_TYPE_PIPE || is_console(h)) {
    return static_cast<int>(ERROR_SEEK_ON_DEVICE);
  }
  LARGE_INTEGER d;
  d.QuadPart = distance;
  if (SetFilePointerEx(h, d, nullptr, method) == 0) {
    return static_cast<int>(GetLastError());
  }
  return 0;
}

}  // namespace

int platform_seek_start(PlatformHandle h) { return move_position(to_win(h), 0, FILE_BEGIN); }

int platform_seek_back(PlatformHandle h, std::size_t n) {
  return move_position(to_win(h), -static_cast<LONGLONG>(n), FILE_CURRENT);
}

int platform_truncate_here(PlatformHandle h) {
  if (SetEndOfFile(to_win(h)) == 0) return static_cast<int>(GetLastError());
  return 0;
}

int platform_close(PlatformHandle h) {
  if (CloseHandle(to_win(h)) == 0) return static_cast<int>(GetLastError());
  return 0;
}

long long platform_file_size(PlatformHandle h) {
  HANDLE w = to_win(h);
  LARGE_INTEGER size;
  if (GetFileType(w) != FILE_TYPE_DISK || GetFileSizeEx(w, &size) == 0) {
    return -1;
  }
  return size.QuadPart;
}

long long platform_position(PlatformHandle h) {
  HANDLE w = to_win(h);
  if (GetFileType(w) != FILE_TYPE_DISK) return -1;
  LARGE_INTEGER zero, here;
  zero.QuadPart = 0;
  if (SetFilePointerEx(w, zero, &here, FILE_CURRENT) == 0) return -1;
  return here.QuadPart;
}

std::size_t platform_absolute_path(const char* name, char* out, std::size_t cap) {
  // Each call its own buffers: the event thread and the pass may both ask.
  wchar_t wide[kWideNameMax];
  wchar_t full[kWideNameMax];
  if (cap == 0) return 0;
  out[0] = '\0';
  if (!widen(name, wide, kWideNameMax) || wide[0] == L'\0') return 0;
  DWORD n = GetFullPathNameW(wide, kWideNameMax, full, nullptr);
  if (n == 0 || n >= static_cast<DWORD>(kWideNameMax)) return 0;
  return narrow(full, out, cap);
}

namespace {

// Volume and file index of an existing file or folder (links followed).
bool file_index(HANDLE h, BY_HANDLE_FILE_INFORMATION* info) {
  if (h == INVALID_HANDLE_VALUE) return false;
  return GetFileInformationByHandle(h, info) != 0;
}

bool name_index(const char* name, BY_HANDLE_FILE_INFORMATION* info) {
  if (name == nullptr) return file_index(GetStdHandle(STD_OUTPUT_HANDLE), info);
  wchar_t wide[kWideNameMax];
  if (!widen(name, wide, kWideNameMax)) return false;
  HANDLE h = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  bool found = file_index(h, info);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return found;
}

// A name not yet made: its full path, the folder resolved where it exists.
bool new_file_key(const char* name, wchar_t* key, DWORD cap) {
  wchar_t wide[kWideNameMax];
  if (!widen(name, wide, kWideNameMax)) return false;
  wchar_t* last = nullptr;
  DWORD n = GetFullPathNameW(wide, cap, key, &last);
  if (n == 0 || n >= cap || last == nullptr) return false;
  wchar_t leaf[MAX_PATH + 1];
  if (lstrlenW(last) > MAX_PATH) return false;
  lstrcpyW(leaf, last);
  *last = L'\0';
  HANDLE folder = CreateFileW(key, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder != INVALID_HANDLE_VALUE) {
    DWORD got = GetFinalPathNameByHandleW(folder, key, cap - MAX_PATH - 2, FILE_NAME_NORMALIZED);
    CloseHandle(folder);
    if (got == 0 || got >= cap - MAX_PATH - 2) return false;
    if (key[got - 1] != L'\\') lstrcatW(key, L"\\");
  }
  lstrcatW(key, leaf);
  return true;
}

}  // namespace

bool platform_names_pipe(const char* name) {
  wchar_t wide[kWideNameMax];
  if (!widen(name, wide, kWideNameMax)) return false;
  // A named pipe's path; opening it to ask would take its one client place.
  return CompareStringOrdinal(wide, 9, L"\\\\.\\pipe\\", 9, TRUE) == CSTR_EQUAL;
}

FileIdentity platform_file_identity(const char* name) {
  FileIdentity id;
  // The null device has no file index to compare: never the same file.
  if (name != nullptr && lstrcmpiA(name, "NUL") == 0) {
    id.kind = FileIdentity::kNullDevice;
    return id;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (name_index(name, &info)) {
    id.kind = FileIdentity::kExisting;
    id.volume = info.dwVolumeSerialNumber;
    id.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return id;
  }
  wchar_t key[kWideNameMax];
  if (name != nullptr && new_file_key(name, key, kWideNameMax)) {
    id.kind = FileIdentity::kNew;
    // The wide name's bytes, compared as wide characters below.
    id.key.assign(reinterpret_cast<const char*>(key), sizeof(wchar_t) * lstrlenW(key));
  }
  return id;
}

bool platform_same_identity(const FileIdentity& a, const FileIdentity& b) {
  if (a.kind == FileIdentity::kExisting && b.kind == FileIdentity::kExisting)
    return a.volume == b.volume && a.index == b.index;
  if (a.kind != FileIdentity::kNew || b.kind != FileIdentity::kNew) return false;
  // Names on Windows do not tell case apart.
  auto chars = [](const std::string& k) { return static_cast<int>(k.size() / sizeof(wchar_t)); };
  return CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.key.data()), chars(a.key),
                              reinterpret_cast<const wchar_t*>(b.key.data()), chars(b.key),
                              TRUE) == CSTR_EQUAL;
}

bool platform_same_file(const char* a, const char* b) {
  return platform_same_identity(platform_file_identity(a), platform_file_identity(b));
}

int platform_create_new(const char* path, PlatformHandle* out) {
  *out = kNoHandle;
  wchar_t wide[kWideNameMax];
  if (path[0] == '\0' || !widen(path, wide, kWideNameMax)) return ERROR_INVALID_NAME;
  // CREATE_NEW fails on any existing name, a link included. Others may read
  // and remove it (a failed end on the event thread removes it while the
  // handle is open), never write.
  HANDLE h = CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  *out = from_win(h);
  return 0;
}

int platform_open_stream(const char* path, PlatformHandle* out) {
  *out = kNoHandle;
  wchar_t wide[kWideNameMax];
  if (path[0] == '\0' || !widen(path, wide, kWideNameMax)) return ERROR_INVALID_NAME;
  HANDLE h = CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  *out = from_win(h);
  return 0;
}

int platform_rename(const char* from, const char* to) {
  wchar_t wide_from[kWideNameMax], wide_to[kWideNameMax];
  if (!widen(from, wide_from, kWideNameMax) || !widen(to, wide_to, kWideNameMax))
    return ERROR_INVALID_NAME;
  if (MoveFileExW(wide_from, wide_to, MOVEFILE_REPLACE_EXISTING) == 0)
    return static_cast<int>(GetLastError());
  return 0;
}

int platform_remove(const char* path) {
  wchar_t wide[kWideNameMax];
  if (!widen(path, wide, kWideNameMax)) return ERROR_INVALID_NAME;
  return DeleteFileW(wide) != 0 ? 0 : static_cast<int>(GetLastError());
}

int platform_make_folders(const char* path) {
  wchar_t wide[kWideNameMax];
  if (path[0] == '\0' || !widen(path, wide, kWideNameMax)) return ERROR_INVALID_NAME;
  std::size_t n = static_cast<std::size_t>(lstrlenW(wide));
  for (std::size_t i = 1; i <= n; ++i) {
    if (i < n && wide[i] != L'\\' && wide[i] != L'/') continue;
    // A drive ("C:") or the root is there already.
    if (i == 2 && wide[1] == L':') continue;
    wchar_t kept = wide[i];
    wide[i] = L'\0';
    bool made = CreateDirectoryW(wide, nullptr) != 0;
    DWORD error = made ? 0 : GetLastError();
    wide[i] = kept;
    if (!made && error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED)
      return static_cast<int>(error);
  }
  DWORD a = GetFileAttributesW(wide);
  if (a == INVALID_FILE_ATTRIBUTES) return static_cast<int>(GetLastError());
  return (a & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ERROR_DIRECTORY;
}

bool platform_path_writable(const char* path) {
  wchar_t wide[kWideNameMax];
  if (!widen(path, wide, kWideNameMax)) return false;
  DWORD a = GetFileAttributesW(wide);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) == 0;
}

bool platform_follow_links(const char* path, char* out, std::size_t cap) {
  // Links are rare here and the system follows them itself: the name as
  // given.
  std::size_t n = std::strlen(path);
  if (n + 1 > cap) return false;
  std::memcpy(out, path, n + 1);
  return true;
}

void platform_list_folder(const char* folder, void (*fn)(const char* entry, void* context),
                          void* context) {
  wchar_t pattern[kWideNameMax];
  if (!widen(folder, pattern, kWideNameMax - 3)) return;
  lstrcatW(pattern, L"\\*");
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(pattern, &found);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    char name[4 * MAX_PATH];
    if (narrow(found.cFileName, name, sizeof name) == 0) continue;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    fn(name, context);
  } while (FindNextFileW(h, &found) != 0);
  FindClose(h);
}

bool platform_remove_if_unheld(const char* path) {
  wchar_t wide[kWideNameMax];
  if (!widen(path, wide, kWideNameMax)) return false;
  // Opened with no sharing: fails while any run still holds the file.
  HANDLE h = CreateFileW(wide, GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

int platform_random_bytes(void* out, std::size_t n) {
  unsigned char* p = static_cast<unsigned char*>(out);
  for (std::size_t i = 0; i < n; i += 4) {
    unsigned int value = 0;
    if (rand_s(&value) != 0) return ERROR_GEN_FAILURE;
    for (std::size_t k = 0; k < 4 && i + k < n; ++k)
      p[i + k] = static_cast<unsigned char>(value >> (8 * k));
  }
  return 0;
}

std::FILE* platform_write_stream(PlatformHandle, StreamCheck* check) {
  // No library here writes through a C stream.
  *check = StreamCheck{};
  check->error = ERROR_NOT_SUPPORTED;
  return nullptr;
}

void platform_error_text(int error, char* out, std::size_t cap) {
  if (cap == 0) return;
  wchar_t text[1024];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(error), 0, text, 1024, nullptr);
  // The system ends its texts with a line end; the diagnostic adds its own.
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ')) {
    --n;
  }
  std::size_t len = 0;
  if (n > 0) {
    text[n] = L'\0';
    len = narrow(text, out, cap);
  }
  if (len == 0) {
    std::snprintf(out, cap, "system error code %d", error);
  }
}

std::size_t platform_stack_listing(char* out, std::size_t cap) {
  if (cap == 0) return 0;
  void* frames[62];
  // Frame 0 would be this function.
  USHORT count = CaptureStackBackTrace(1, 62, frames, nullptr);
  std::size_t len = 0;
  out[0] = '\0';
  for (USHORT i = 0; i < count && frames[i] != nullptr; ++i) {
    char line[600];
    char module[MAX_PATH] = "?";
    HMODULE base = nullptr;
    unsigned long long offset = 0;
    if (GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCSTR>(frames[i]), &base) != 0) {
      char path[MAX_PATH];
      DWORD k = GetModuleFileNameA(base, path, MAX_PATH);
      if (k > 0 && k < MAX_PATH) {
        const char* slash = std::strrchr(path, '\\');
        std::snprintf(module, sizeof module, "%s", slash ? slash + 1 : path);
      }
      offset = reinterpret_cast<std::uintptr_t>(frames[i]) - reinterpret_cast<std::uintptr_t>(base);
    }
    int k =
        std::snprintf(line, sizeof line, "  #%-2u 0x%016llx %s+0x%llx\n", static_cast<unsigned>(i),
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(frames[i])),
                      module, offset);
    if (k <= 0 || len + static_cast<std::size_t>(k) >= cap) break;
    std::memcpy(out + len, line, static_cast<std::size_t>(k));
    len += static_cast<std::size_t>(k);
    out[len] = '\0';
  }
  return len;
}

void platform_fp_setup() {
  // Every exception masked, round to nearest. Reals live in SSE registers on
  // x64, which are double precision by nature; the x87 unit is set to match.
  _controlfp(_MCW_EM, _MCW_EM);
  _controlfp(_RC_NEAR, _MCW_RC);
#if defined(__i386__) || defined(_M_IX86)
  _controlfp(_PC_53, _MCW_PC);
#endif
}

int platform_start_event_thread(void (*handler)(int event, const TerminationRequest* request)) {
  event_handler = handler;
  if (SetConsoleCtrlHandler(console_event_routine, TRUE) == 0) {
    return static_cast<int>(GetLastError());
  }
  return 0;
}

void platform_fill_standard_streams() {
  const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (DWORD std : which) {
    HANDLE h = GetStdHandle(std);
    if (h != nullptr && h != INVALID_HANDLE_VALUE) continue;
    HANDLE nul =
        CreateFileW(L"NUL", std == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (nul != INVALID_HANDLE_VALUE) SetStdHandle(std, nul);
  }
}

// No signal for it here: a write to a pipe whose reader has gone fails.
void platform_ignore_broken_pipe() {}

namespace {

void (*fault_fn)() = nullptr;

LONG WINAPI on_fault(EXCEPTION_POINTERS*) {
  if (void (*fn)() = fault_fn) {
    fault_fn = nullptr;
    fn();
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void platform_on_fault(void (*fn)()) {
  fault_fn = fn;
  SetUnhandledExceptionFilter(on_fault);
}

std::uint32_t platform_event_status(int event) {
  switch (event) {
    case kEventInterrupt:
      return 0xC000013Au;  // as the system ends on Ctrl-C
    case kEventBreak:
      return 1;
    default:
      return 2;
  }
}

void platform_exit(std::uint32_t code) { ExitProcess(code); }

PathKind platform_path_kind(const char* path) {
  wchar_t wide[kWideNameMax];
  if (!widen(path, wide, kWideNameMax)) return PathKind::kMissing;
  DWORD a = GetFileAttributesW(wide);
  if (a == INVALID_FILE_ATTRIBUTES) return PathKind::kMissing;
  return (a & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kFolder : PathKind::kFile;
}

bool platform_env_set(const char* name) {
  wchar_t wide[256];
  if (!widen(name, wide, 256)) return false;
  wchar_t value[2];
  DWORD n = GetEnvironmentVariableW(wide, value, 2);
  return n > 0;
}

void platform_env_unset(const char* name) {
  wchar_t wide[256];
  if (widen(name, wide, 256)) (void)SetEnvironmentVariableW(wide, nullptr);
}

int platform_open_file_limit() {
  // Handles from CreateFileW have no small per-process limit.
  return 16384;
}

}  // namespace depthseries

namespace depthseries {

bool platform_std_stream_open(StdStream which) { return platform_std_stream(which) != kNoHandle; }

int platform_duplicate(PlatformHandle h, PlatformHandle* out) {
  HANDLE copy = nullptr;
  *out = kNoHandle;
  if (!DuplicateHandle(GetCurrentProcess(), to_win(h), GetCurrentProcess(), &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS))
    return static_cast<int>(GetLastError());
  *out = from_win(copy);
  return 0;
}

int platform_replaced_file(const char* path, ReplacedFile* out) {
  *out = ReplacedFile{};
  wchar_t wide[kWideNameMax];
  if (!widen(path, wide, kWideNameMax)) return ERROR_INVALID_NAME;
  DWORD a = GetFileAttributesW(wide);
  if (a == INVALID_FILE_ATTRIBUTES) return 0;
  out->exists = true;
  out->regular = (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
  out->mode = (a & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  return 0;
}

// The new file gets the permissions its folder gives: nothing to carry over.
int platform_take_access(PlatformHandle, const ReplacedFile&) { return 0; }

RenameBar platform_rename_bar(const char*) { return RenameBar::kNone; }

}  // namespace depthseries
