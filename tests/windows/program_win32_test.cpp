// The program on its own platform, started by CreateProcess: what only a
// Windows parent can see. The full 32-bit exit codes, the Windows form of the
// paths in diagnostics, sharing between processes, and standard input left
// right after the last line the program read.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace {

// Converts to UTF-8 in two passes. The first call, given length -1, returns the byte count
// including the terminating null, and the second fills a buffer of that size. The resize then
// drops the null, so L"ab" gives n of 3 and a result of size 2, and an empty input gives n of 1
// and an empty result.
std::string narrow(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
  s.resize(static_cast<std::size_t>(n - 1));
  return s;
}

// The program sits one folder above the test program in the build tree.
std::wstring program_path() {
  wchar_t self[MAX_PATH];
  // The returned count bounds the copy, so only the written characters, not the rest of the
  // buffer, reach the wstring.
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  // Each cut drops one trailing component: C:\b\tests\t.exe becomes C:\b\tests and then C:\b, to
  // which the program's name is appended.
  path.resize(path.find_last_of(L'\\'));
  path.resize(path.find_last_of(L'\\'));
  return path + L"\\depthseries.exe";
}

HANDLE open_inheritable(const std::wstring& path, DWORD access, DWORD how) {
  // The TRUE inherit flag is what lets the child receive these handles, because run passes TRUE
  // for inheritance to CreateProcessW. Read and write sharing lets read_all open the same files
  // while these handles are still open.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, how,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string read_all(const std::wstring& path) {
  // An unopenable file yields "<missing>" rather than an empty string, so an absent file never
  // equals an expected empty output.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buf[4096];
  DWORD got = 0;
  // Reads 4096-byte chunks until ReadFile fails or reports zero bytes, which is end of file for a
  // synchronous handle.
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) {
    bytes.append(buf, got);
  }
  CloseHandle(h);
  return bytes;
}

void write_all(const std::wstring& path, const std::string& bytes) {
  // CREATE_ALWAYS truncates any existing file, so each call replaces the whole contents.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  // An assertion failing here returns only from this helper, and the calling test then carries on.
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
  CloseHandle(h);
}

// Right-aligns text so that it ends just before index col, first widening a short line with
// spaces. For example, padded("", 5, "2008") makes five spaces, then overwrites indices 1 to 4,
// giving " 2008". Text must be no longer than col.
std::string padded(std::string line, std::size_t col, const std::string& text) {
  if (line.size() < col) line.resize(col, ' ');
  line.replace(col - text.size(), text.size(), text);
  return line;
}

// A profile of one block of two nodes, freq_id 15.
std::string two_node_profile() {
  // The header carries "2" ending at column 28 and "15" ending at column 49.
  std::string head = padded(padded(" Soil state profile", 28, "2"), 49, "15");
  std::string rows;
  const char* depths[] = {"0.0", "1.0"};
  const char* temps[] = {"280.0", "290.0"};
  // Both rows share every field except the node index, depth and temperature, and each ends in
  // CRLF.
  for (int i = 0; i < 2; ++i) {
    std::string r = padded("", 5, "2008");
    r = padded(r, 10, "45");
    r = padded(r, 15, "6");
    r = padded(r, 20, "30");
    r = padded(r, 25, std::to_string(i + 1));
    r = padded(r, 30, "SM");
    r = padded(r, 40, depths[i]);
    r = padded(r, 49, temps[i]);
    r = padded(r, 61, "0.2");
    r = padded(r, 73, "0.0");
    r = padded(r, 85, "0.2");
    r = padded(r, 97, "0.00001");
    r = padded(r, 101, "A");
    rows += r + "\r\n";
  }
  // Two filler header lines sit between the header and the rows, and every line ends in CRLF.
  return head + "\r\n second\r\n third\r\n" + rows;
}

class Program : public ::testing::Test {
 protected:
  struct Result {
    // Stays 0 when the process never started.
    DWORD code = 0;
    std::string out, err;
    LONGLONG stdin_position = -1;  // where the program left its input
  };

  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    // The process id and tick count make the folder name differ between parallel test processes
    // and successive tests.
    dir_ = std::wstring(tmp) + L"dsp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64());
    ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
  }
  void TearDown() override {
    WIN32_FIND_DATAW f;
    // Only plain files directly in the folder are deleted. The "." and ".." entries fail
    // DeleteFileW without effect, after which the empty folder is removed.
    HANDLE s = FindFirstFileW((dir_ + L"\\*").c_str(), &f);
    if (s != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileW((dir_ + L"\\" + f.cFileName).c_str());
      } while (FindNextFileW(s, &f));
      FindClose(s);
    }
    RemoveDirectoryW(dir_.c_str());
  }
  std::wstring file(const wchar_t* name) const { return dir_ + L"\\" + name; }

  // Runs the program in the test folder, its standard input redirected from
  // a disk file holding `answers`, its output to files.
  Result run(const std::string& answers) {
    Result r;
    // The answers file is written and closed before being reopened, so the child's input starts at
    // offset 0.
    write_all(file(L"answers.txt"), answers);
    HANDLE in = open_inheritable(file(L"answers.txt"), GENERIC_READ, OPEN_EXISTING);
    HANDLE out = open_inheritable(file(L"out.txt"), GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = open_inheritable(file(L"err.txt"), GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    std::wstring exe = program_path();
    // Quoting keeps a path with spaces as one argument. The mutable buffer is passed because
    // CreateProcessW may write to its command line, and dir_ as working folder makes names such as
    // p.txt resolve in the test folder.
    std::wstring cmd = L"\"" + exe + L"\"";
    BOOL started = CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  dir_.c_str(), &si, &pi);
    EXPECT_TRUE(started) << narrow(exe) << " error " << GetLastError();
    if (started) {
      // After 20 seconds the child is killed with code 99 and waited for, so the exit code read
      // next is final.
      if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, INFINITE);
        ADD_FAILURE() << "the program did not end";
      }
      GetExitCodeProcess(pi.hProcess, &r.code);
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    }
    // The child inherited this very handle, so its file pointer is shared. Querying it after exit
    // gives the bytes the program consumed, and -1 remains if the query fails.
    LARGE_INTEGER zero, here;
    zero.QuadPart = 0;
    if (SetFilePointerEx(in, zero, &here, FILE_CURRENT)) {
      r.stdin_position = here.QuadPart;
    }
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    r.out = read_all(file(L"out.txt"));
    r.err = read_all(file(L"err.txt"));
    return r;
  }

  std::wstring dir_;
};

// With no newline, npos as the count yields the whole string.
std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

TEST_F(Program, ReadsWindowsAnswerLinesAndLeavesTheRestOfItsInput) {
  write_all(file(L"p.txt"), two_node_profile());
  const std::string answers = "p.txt\r\n0.5\r\nd.txt\r\nn\r\n";
  // The extra trailing line must stay unread: the position check expects input to stop exactly
  // after "n\r\n".
  Result r = run(answers + "left for the caller\r\n");
  EXPECT_EQ(r.code, 0u) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            " Enter the name of the input file   \r\n"
            " You can enter as many depths as you like. You will be asked for them \r\n"
            "one at a time. Each depth has its own output file.   \r\n"
            "  \r\n Enter the target depth in meters   \r\n"
            " Enter the name of the output file   \r\n"
            " Do you want to pick any more target depths? ");
  EXPECT_EQ(r.stdin_position, static_cast<LONGLONG>(answers.size()));
  std::string series = read_all(file(L"d.txt"));
  // Searching back from size - 3 skips the final CRLF and finds the one before the last line. The
  // checked line shows depth 0.5 giving 285.000, midway between the 280.0 and 290.0 of the nodes
  // at depths 0.0 and 1.0.
  EXPECT_EQ(series.substr(series.rfind("\r\n", series.size() - 3) + 2),
            " 2008   45    6   30   SM     0.500  285.000  0.2000E+00  0.0000E+00"
            "  0.2000E+00  0.1000E-04   A\r\n");
}

TEST_F(Program, MissingProfileEndsWithTheFullConditionCode) {
  Result r = run("missing.txt\r\n");
  EXPECT_EQ(r.code, 0xC000001Du);
  EXPECT_EQ(r.out, " Enter the name of the input file ");
  // The diagnostic must show the full Windows path of the file in the test folder, not just the
  // name typed.
  EXPECT_EQ(first_line(r.err), "depthseries: severe (29): file not found, unit 5, file " +
                                   narrow(file(L"missing.txt")));
}

// The profile file is held by the program itself: the second connection is a
// sharing violation, reported with the system's own line first.
TEST_F(Program, OutputNamingTheProfileIsASharingViolation) {
  std::string profile = two_node_profile();
  write_all(file(L"p.txt"), profile);
  // P.TXT differs from p.txt only in case, so on a case-insensitive file system the output names
  // the open profile.
  Result r = run("p.txt\r\n0.5\r\nP.TXT\r\nn\r\n");
  EXPECT_EQ(r.code, 0xC000001Eu);
  std::string second = r.err.substr(r.err.find('\n') + 1);
  EXPECT_EQ(r.err.rfind("depthseries: ", 0), 0u) << r.err;
  EXPECT_EQ(first_line(second),
            "depthseries: severe (30): open failure, unit 6, file " + narrow(file(L"P.TXT")));
  // The failed open must leave the profile's bytes untouched.
  EXPECT_EQ(read_all(file(L"p.txt")), profile);
}

TEST_F(Program, EndOfInputAtAPromptIsConditionTwentyFour) {
  write_all(file(L"p.txt"), two_node_profile());
  // The line after the file name holds only the byte 0x1A, at the point where the depth is asked.
  Result r = run("p.txt\r\n\x1a\r\n");
  EXPECT_EQ(r.code, 0xC0000018u);
  EXPECT_EQ(first_line(r.err),
            "depthseries: severe (24): end-of-file during read, unit -4, file CONIN$");
}

}  // namespace
