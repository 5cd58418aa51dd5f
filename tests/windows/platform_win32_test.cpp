// The Win32 platform layer, exercised on the system itself: opens and
// sharing, paths, stream kinds, positions, error texts and exit statuses.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <float.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <string>

#include "recordio/channel/open_refusal.h"
#include "recordio/platform/platform.h"

using namespace depthseries;

namespace {

// An open as the channel layer sees it: the system's code as a condition.
OpenRefusal open_file(const char* name, bool create, PlatformHandle* h, bool* ro) {
  // Each open goes through open_refusal, so the tests check the condition and error fields the
  // channel layer sees.
  return open_refusal(platform_open(name, create, h, ro));
}

// The casts let handles made by Win32 calls, such as CreatePipe's, be passed to the platform layer
// and compared with its results.
HANDLE win(PlatformHandle h) { return reinterpret_cast<HANDLE>(h); }
PlatformHandle plat(HANDLE h) { return reinterpret_cast<PlatformHandle>(h); }

std::wstring wide(const std::string& s) {
  // With length -1, the count includes the terminating null: "ab" gives n = 3, and the resize
  // keeps 2 characters.
  int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
  w.resize(static_cast<std::size_t>(n - 1));
  return w;
}

std::string narrow(const std::wstring& w) {
  // Same sizing as wide: the null is counted by the first call and dropped by the resize.
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
  s.resize(static_cast<std::size_t>(n - 1));
  return s;
}

void write_file(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  // ASSERT_NE returns only from this helper, so the calling test carries on and fails later, at
  // its content check.
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  CloseHandle(h);
}

std::string read_file(const std::string& path) {
  // Sharing both read and write lets this read a file that another handle holds open for writing.
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The <missing> text keeps a file that cannot be opened from comparing equal to an expected
  // empty file.
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) {
    bytes.append(buf, got);
  }
  CloseHandle(h);
  return bytes;
}

std::string read_handle(PlatformHandle h, std::size_t n) {
  std::string s(n, '\0');
  int error = 0;
  // A negative count is treated as nothing read, so a read error shows up as an empty string.
  long got = platform_read(h, s.data(), n, &error);
  s.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return s;
}

// A fresh directory under the temporary folder, made current for the test.
class Win32Dir : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    wchar_t old[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, old);
    old_cwd_ = old;
    // The process id and the millisecond tick count keep directories from colliding between test
    // processes.
    dir_ = std::wstring(tmp) + L"ds-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64());
    ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
    // Making the directory current lets the tests open relative names such as new.txt inside it.
    ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
  }
  void TearDown() override {
    // The old directory is restored first, because a directory that is current cannot be removed.
    SetCurrentDirectoryW(old_cwd_.c_str());
    remove_tree(dir_);
  }
  static void remove_tree(const std::wstring& d) {
    WIN32_FIND_DATAW f;
    HANDLE s = FindFirstFileW((d + L"\\*").c_str(), &f);
    if (s != INVALID_HANDLE_VALUE) {
      do {
        std::wstring n = f.cFileName;
        // In a do-while, continue jumps to the FindNextFileW condition, so skipping . and .. still
        // advances the search.
        if (n == L"." || n == L"..") continue;
        std::wstring p = d + L"\\" + n;
        // Attributes are reset first so that entries left read-only, such as locked.txt, can be
        // deleted.
        SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          remove_tree(p);
        } else {
          DeleteFileW(p.c_str());
        }
      } while (FindNextFileW(s, &f));
      FindClose(s);
    }
    RemoveDirectoryW(d.c_str());
  }
  std::string dir() const { return narrow(dir_); }

  std::wstring dir_, old_cwd_;
};

using PlatformOpen = Win32Dir;

TEST_F(PlatformOpen, RefusalsMapToConditions) {
  CreateDirectoryW(L"folder", nullptr);
  struct Case {
    const char* name;
    bool create;
    int condition;
  } cases[] = {
      {"missing.txt", false, 29},           // file not found
      {"nowhere\\missing.txt", false, 29},  // path not found
      {"nowhere\\new.txt", true, 29},       // no folder to create it in
      {"", false, 29},                      // an empty name names no file
      {"folder", false, 9},                 // a directory is never connected
      {"folder", true, 9},
  };
  for (const Case& c : cases) {
    // h and ro start at other values, so each refusal must itself reset them to kNoHandle and
    // false.
    PlatformHandle h = 1234;
    bool ro = true;
    OpenRefusal r = open_file(c.name, c.create, &h, &ro);
    EXPECT_EQ(r.condition, c.condition) << c.name;
    // These refusals carry no system code, unlike the sharing violation tested below.
    EXPECT_EQ(r.error, 0) << c.name;
    EXPECT_EQ(h, kNoHandle) << c.name;
    EXPECT_FALSE(ro) << c.name;
  }
}

TEST_F(PlatformOpen, CreatesAMissingFileAndKeepsAnExistingOne) {
  PlatformHandle h = kNoHandle;
  bool ro = true;
  // With create true, a missing file is made empty, while an existing one is opened without
  // cutting, as the kept content shows.
  ASSERT_EQ(open_file("new.txt", true, &h, &ro).condition, 0);
  EXPECT_FALSE(ro);
  EXPECT_EQ(platform_stream_kind(h), StreamKind::kDisk);
  EXPECT_EQ(platform_close(h), 0);
  EXPECT_EQ(read_file("new.txt"), "");

  write_file("old.txt", "kept\r\n");
  ASSERT_EQ(open_file("old.txt", true, &h, &ro).condition, 0);
  EXPECT_EQ(read_handle(h, 100), "kept\r\n");
  EXPECT_EQ(platform_close(h), 0);
  EXPECT_EQ(read_file("old.txt"), "kept\r\n");
}

// A connected file refuses a second writer: the catch-all condition with the
// system's sharing violation handed on, and the file untouched.
TEST_F(PlatformOpen, SecondWriterIsASharingViolation) {
  write_file("profile.txt", "3 1\r\n");
  PlatformHandle first = kNoHandle, second = kNoHandle;
  bool ro = false;
  // The first handle holds the file open, and both a plain and a creating second open must be
  // refused while it does.
  ASSERT_EQ(open_file("profile.txt", false, &first, &ro).condition, 0);
  for (bool create : {false, true}) {
    OpenRefusal r = open_file("profile.txt", create, &second, &ro);
    EXPECT_EQ(r.condition, 30);
    EXPECT_EQ(r.error, ERROR_SHARING_VIOLATION);
    EXPECT_EQ(second, kNoHandle);
  }
  // Readers that let the holder write are still welcome.
  HANDLE reader = CreateFileW(L"profile.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  EXPECT_EQ(platform_close(first), 0);
  EXPECT_EQ(read_file("profile.txt"), "3 1\r\n");
}

TEST_F(PlatformOpen, ReadOnlyFileIsConnectedForReadingOnly) {
  write_file("locked.txt", "old\r\n");
  ASSERT_TRUE(SetFileAttributesW(L"locked.txt", FILE_ATTRIBUTE_READONLY));
  // The probe tries a plain write open of the read-only file. If it succeeds, refusal cannot be
  // tested under this user.
  HANDLE probe = CreateFileW(L"locked.txt", GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    GTEST_SKIP() << "this user may write read-only files (a superuser on a "
                    "compatibility layer); run as an ordinary user";
  }
  for (bool create : {false, true}) {
    PlatformHandle h = kNoHandle;
    bool ro = false;
    OpenRefusal r = open_file("locked.txt", create, &h, &ro);
    ASSERT_EQ(r.condition, 0);
    // The open succeeds but connects for reading only, as ro reports. A write then returns
    // nonzero, and the file keeps its bytes.
    EXPECT_TRUE(ro);
    EXPECT_EQ(read_handle(h, 100), "old\r\n");
    EXPECT_NE(platform_write(h, "x", 1), 0);
    EXPECT_EQ(platform_close(h), 0);
  }
  EXPECT_EQ(read_file("locked.txt"), "old\r\n");
}

TEST_F(PlatformOpen, NamesAreUtf8) {
  const char* name = "t\xc3\xb6\xe2\x82\xac.txt";  // tö€.txt
  PlatformHandle h = kNoHandle;
  bool ro = false;
  ASSERT_EQ(open_file(name, true, &h, &ro).condition, 0);
  EXPECT_EQ(platform_close(h), 0);
  EXPECT_NE(GetFileAttributesW(L"t\u00f6\u20ac.txt"), INVALID_FILE_ATTRIBUTES);

  char full[512];
  std::size_t n = platform_absolute_path(name, full, sizeof full);
  // The directory part comes from narrow and the name part from the UTF-8 input, so the platform
  // layer must give back UTF-8 for both.
  EXPECT_EQ(std::string(full, n), dir() + "\\" + name);
  // Not UTF-8 at all: the name is refused.
  EXPECT_EQ(open_file("bad\xff.txt", true, &h, &ro).condition, 43);
}

TEST_F(PlatformOpen, DevicesOpenByTheirOwnNames) {
  // The reserved device names come back unchanged, with no directory put in front of them.
  EXPECT_STREQ(platform_device_path("NUL"), "NUL");
  EXPECT_STREQ(platform_device_path("COM1"), "COM1");
  PlatformHandle h = kNoHandle;
  bool ro = true;
  ASSERT_EQ(open_file(platform_device_path("NUL"), true, &h, &ro).condition, 0);
  EXPECT_FALSE(ro);
  // NUL is not a disk stream, and writes to it succeed.
  EXPECT_EQ(platform_stream_kind(h), StreamKind::kOther);
  EXPECT_EQ(platform_write(h, "gone\r\n", 6), 0);
  EXPECT_EQ(platform_close(h), 0);
}

using PlatformPath = Win32Dir;

TEST_F(PlatformPath, AbsoluteAgainstTheCurrentDirectory) {
  struct Case {
    const char* name;
    std::string expected;
  } cases[] = {
      {"p.txt", dir() + "\\p.txt"},
      {"sub\\..\\p.txt", dir() + "\\p.txt"},
      {"sub/./q.txt", dir() + "\\sub\\q.txt"},
      {"C:\\data\\..\\x.txt", "C:\\x.txt"},
  };
  for (const Case& c : cases) {
    char out[512];
    std::size_t n = platform_absolute_path(c.name, out, sizeof out);
    EXPECT_EQ(std::string(out, n), c.expected) << c.name;
    // The count must equal the null-terminated length, so the output is both counted and
    // terminated.
    EXPECT_EQ(n, std::strlen(out));
  }
  char small[8];
  // An 8-byte buffer cannot hold the full path, so 0 is the expected count.
  EXPECT_EQ(platform_absolute_path("p.txt", small, sizeof small), 0u);
}

using PlatformStream = Win32Dir;

TEST_F(PlatformStream, PositionsAndCuts) {
  write_file("f.txt", "line1\r\nline2\r\n");
  PlatformHandle h = kNoHandle;
  bool ro = false;
  ASSERT_EQ(open_file("f.txt", false, &h, &ro).condition, 0);
  EXPECT_EQ(read_handle(h, 9), "line1\r\nli");
  // After 9 bytes read (line1\r\nli), going back 2 lands at offset 7, where line2 starts.
  EXPECT_EQ(platform_seek_back(h, 2), 0);
  EXPECT_EQ(read_handle(h, 100), "line2\r\n");
  EXPECT_EQ(read_handle(h, 100), "");  // end of file
  EXPECT_EQ(platform_seek_start(h), 0);
  EXPECT_EQ(read_handle(h, 4), "line");
  // Position 4 minus 5 would be -1, so the seek fails. The next seek_start sets a known position
  // again.
  EXPECT_NE(platform_seek_back(h, 5), 0);  // before the start
  EXPECT_EQ(platform_seek_start(h), 0);
  EXPECT_EQ(platform_write(h, "ab\r\n", 4), 0);
  // The 4 bytes written at offset 0 are followed by a cut at offset 4, which drops the rest of
  // line1 and all of line2. The next write continues from there.
  EXPECT_EQ(platform_truncate_here(h), 0);
  EXPECT_EQ(platform_write(h, "cd\r\n", 4), 0);
  EXPECT_EQ(platform_close(h), 0);
  EXPECT_EQ(read_file("f.txt"), "ab\r\ncd\r\n");
}

TEST_F(PlatformStream, PipesHaveNoPositionAndEndWhenTheWriterCloses) {
  HANDLE r = nullptr, w = nullptr;
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  EXPECT_EQ(platform_stream_kind(plat(r)), StreamKind::kOther);
  EXPECT_NE(platform_seek_start(plat(r)), 0);
  EXPECT_NE(platform_seek_back(plat(r), 1), 0);
  EXPECT_EQ(platform_write(plat(w), "abc", 3), 0);
  // Closing the write end lets the later 1-byte read return 0 at the pipe's end instead of
  // blocking.
  CloseHandle(w);
  EXPECT_EQ(read_handle(plat(r), 10), "abc");
  int error = 0;
  char c;
  EXPECT_EQ(platform_read(plat(r), &c, 1, &error), 0);
  CloseHandle(r);
}

TEST(PlatformStd, StandardStreamsAreTheProcessOwn) {
  EXPECT_EQ(win(platform_std_stream(StdStream::kInput)), GetStdHandle(STD_INPUT_HANDLE));
  EXPECT_EQ(win(platform_std_stream(StdStream::kOutput)), GetStdHandle(STD_OUTPUT_HANDLE));
  EXPECT_EQ(win(platform_std_stream(StdStream::kError)), GetStdHandle(STD_ERROR_HANDLE));
}

TEST(PlatformText, ErrorTextsAreSingleLinesNeverEmpty) {
  for (int code : {32, 5, 0x2345678}) {  // sharing violation, access denied
    char text[256];
    platform_error_text(code, text, sizeof text);
    std::string s = text;
    EXPECT_FALSE(s.empty()) << code;
    EXPECT_EQ(s.find_first_of("\r\n"), std::string::npos) << code;
    EXPECT_NE(s.back(), ' ') << code;
  }
  char text[64];
  // The expected text carries the code in decimal: 0x2345678 is 36984440.
  platform_error_text(0x2345678, text, sizeof text);
  EXPECT_STREQ(text, "system error code 36984440");
}

TEST(PlatformText, StackListingNamesTheProgram) {
  char out[8192];
  std::size_t n = platform_stack_listing(out, sizeof out);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(n, std::strlen(out));
  // The listing must hold at least one entry giving a module and an offset within the test
  // executable.
  EXPECT_NE(std::string(out).find(".exe+0x"), std::string::npos) << out;
  char tiny[4];
  // A 4-byte buffer is too small, so the count is 0.
  EXPECT_EQ(platform_stack_listing(tiny, sizeof tiny), 0u);
}

TEST(PlatformFloat, ExceptionsMaskedRoundingToNearest) {
  platform_fp_setup();
  unsigned int cw = _controlfp(0, 0);
  // _controlfp(0, 0) reads the control word without changing it. With every exception mask bit
  // set, division by zero yields inf and NaN instead of trapping.
  EXPECT_EQ(cw & _MCW_EM, static_cast<unsigned int>(_MCW_EM));
  EXPECT_EQ(cw & _MCW_RC, static_cast<unsigned int>(_RC_NEAR));
  volatile double zero = 0.0;
  EXPECT_TRUE(std::isinf(1.0 / zero));
  EXPECT_TRUE(std::isnan(zero / zero));
  volatile double third = 1.0 / 3.0;
  EXPECT_EQ(third * 3.0, 1.0);  // rounded to nearest, not truncated
}

TEST(PlatformExit, StatusesAreFull32BitCodes) {
  EXPECT_EQ(platform_event_status(kEventInterrupt), 0xC000013Au);
  EXPECT_EQ(platform_event_status(kEventBreak), 1u);
  EXPECT_EQ(platform_event_status(kEventClose), 2u);
  // EXPECT_EXIT runs the call in a child process, so the test binary survives the exit. The full
  // 32-bit value must come back as the exit code.
  EXPECT_EXIT(platform_exit(0xC000001Du), ::testing::ExitedWithCode(static_cast<int>(0xC000001Du)),
              "");
  EXPECT_EXIT(platform_exit(0), ::testing::ExitedWithCode(0), "");
}

}  // namespace
