// The NetCDF format and the pictures as run-time modules: a text run maps
// none of their libraries, a run that asks for them loads them, and a program
// without its modules refuses such a run with status 3 naming the module.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

#ifndef DEPTHSERIES_OUTPUT_MODULES
#define MODULES_OR_SKIP() GTEST_SKIP() << "this build links the outputs into the program"
#else
#define MODULES_OR_SKIP() (void)0
#endif

std::string program_folder() {
  return std::filesystem::path(DEPTHSERIES_PATH).parent_path().string();
}

bool module_built(const char* file) { return file_exists(program_folder() + "/" + file); }

// Runs the program on a FIFO as its profile and reads the child's memory map
// once the child has opened the profile (its start-up and the loading of
// modules are over by then); then feeds it the profile.
struct MappedRun {
  std::string maps;
  int status = -1;
};

MappedRun run_on_fifo(const TempDir& dir, std::vector<std::string> args) {
  MappedRun out;
  const std::string fifo = dir.file("profile.fifo");
  EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  args.insert(args.begin(), DEPTHSERIES_PATH);
  args.push_back(fifo);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 2);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The open for writing succeeds once the child reads the FIFO.
  int fd = -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
    fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) {
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ADD_FAILURE() << "the program ended before it read its profile";
        return out;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  if (fd < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ADD_FAILURE() << "the program never opened its profile";
    return out;
  }
  out.maps = read_file("/proc/" + std::to_string(pid) + "/maps");
  fcntl(fd, F_SETFL, 0);
  const std::string profile = read_file(std::string(EXAMPLES_DIR) + "/soil_profile.txt");
  EXPECT_EQ(write(fd, profile.data(), profile.size()), static_cast<ssize_t>(profile.size()));
  close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return out;
}

bool maps_any(const std::string& maps, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (maps.find(n) != std::string::npos) return true;
  return false;
}

// The libraries of the two modules and those they pull in.
const std::initializer_list<const char*> kModuleLibraries = {"depthseries-netcdf",
                                                             "depthseries-pictures",
                                                             "libnetcdf",
                                                             "libhdf5",
                                                             "libplplot",
                                                             "libcairo",
                                                             "libcurl"};

TEST(OutputModules, TextAndCsvRunsMapNoModuleLibrary) {
  MODULES_OR_SKIP();
  const std::vector<std::vector<std::string>> runs = {{"-d", "0.1,0.5"},
                                                      {"--format", "csv", "-d", "0.5"}};
  for (const auto& args : runs) {
    TempDir dir;
    MappedRun r = run_on_fifo(dir, args);
    EXPECT_EQ(r.status, 0) << args[0];
    ASSERT_NE(r.maps.find("libc.so"), std::string::npos) << "no map read";
    EXPECT_FALSE(maps_any(r.maps, kModuleLibraries)) << args[0] << "\n" << r.maps;
  }
}

TEST(OutputModules, NetcdfAndPicturesRunsLoadTheirModule) {
  MODULES_OR_SKIP();
  if (module_built("depthseries-netcdf.so")) {
    TempDir dir;
    MappedRun r = run_on_fifo(dir, {"--format", "netcdf", "-d", "0.5"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(maps_any(r.maps, {"depthseries-netcdf.so"}));
    EXPECT_TRUE(maps_any(r.maps, {"libnetcdf"}));
    EXPECT_FALSE(maps_any(r.maps, {"depthseries-pictures", "libplplot"}));
    EXPECT_TRUE(file_exists(dir.file("profile.nc")));
  }
  if (module_built("depthseries-pictures.so")) {
    TempDir dir;
    MappedRun r = run_on_fifo(dir, {"--plot", "section:s.png"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(maps_any(r.maps, {"depthseries-pictures.so"}));
    EXPECT_FALSE(maps_any(r.maps, {"depthseries-netcdf", "libnetcdf"}));
    EXPECT_GT(read_file(dir.file("s.png")).size(), 1000u);
  }
}

// A copy of the program alone in a folder, without its modules, and the
// arguments that run it on the example profile.
struct ProgramCopy {
  TempDir dir;
  std::string path = dir.file("depthseries");
  ProgramCopy() { std::filesystem::copy_file(DEPTHSERIES_PATH, path); }
  std::vector<std::string> argv(const std::vector<std::string>& args) const {
    std::vector<std::string> v = {path};
    v.insert(v.end(), args.begin(), args.end());
    v.push_back(std::string(EXAMPLES_DIR) + "/soil_profile.txt");
    return v;
  }
};

// The program alone, without its modules or with a file in a module's place
// that is no module.
TEST(OutputModules, MissingOrBrokenModuleIsAUsageError) {
  MODULES_OR_SKIP();
  ProgramCopy alone;
  const TempDir& dir = alone.dir;
  struct Case {
    std::vector<std::string> args;
    const char* module;
  };
  const Case cases[] = {{{"--format", "netcdf", "-d", "0.5"}, "depthseries-netcdf.so"},
                        {{"--nodes"}, "depthseries-netcdf.so"},
                        {{"--plot", "section:s.png"}, "depthseries-pictures.so"}};
  for (const Case& c : cases) {
    // A build without the format or the pictures refuses them earlier.
    if (!module_built(c.module)) continue;
    std::vector<std::string> argv = alone.argv(c.args);
    ChildResult r = run_child(argv, StdinSource::null(), dir.path());
    EXPECT_EQ(r.status, 3) << c.args[0];
    EXPECT_NE(
        r.err.find(std::string("needs the module ") + c.module + ", which is missing (looked in " +
                   dir.path() + "/ and in " + dir.path() + "/"),
        std::string::npos)
        << r.err;
    write_file(dir.file(c.module), "not a module\n");
    r = run_child(argv, StdinSource::null(), dir.path());
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find(std::string("needs the module ") + c.module + ", which does not load ("),
              std::string::npos)
        << r.err;
    std::filesystem::remove(dir.file(c.module));
  }
  // Nothing was written, and a text run needs no module.
  EXPECT_FALSE(file_exists(dir.file("soil_profile.nc")));
  EXPECT_FALSE(file_exists(dir.file("s.png")));
  ChildResult r = run_child(alone.argv({"-d", "0.5"}), StdinSource::null(), dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_exists(dir.file("soil_profile_0.500m.txt")));
}

// Where the last loadable segment of a module ends in its file.
std::size_t loaded_end(const std::string& elf) {
  ElfW(Ehdr) header;
  std::memcpy(&header, elf.data(), sizeof header);
  std::size_t end = 0;
  for (int i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) segment;
    std::memcpy(&segment, elf.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_LOAD)
      end = std::max<std::size_t>(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

// A module cut short (its loadable segments reach past its end: loaded, its
// first touch would kill the program) and a module whose table is not the
// program's: each refused with one line and the usage status before any of
// it runs, nothing written, never a crash.
TEST(OutputModules, DamagedOrMisfitModuleIsRefusedBeforeUse) {
  MODULES_OR_SKIP();
  ProgramCopy alone;
  const TempDir& dir = alone.dir;
  struct Case {
    std::vector<std::string> args;
    const char* module;
    bool truncated;  // else the misfit module in its place
    const char* why;
  };
  const Case cases[] = {
      {{"--format", "netcdf", "-d", "0.5"}, "depthseries-netcdf.so", true, "is damaged: it holds "},
      {{"--plot", "section:s.png"}, "depthseries-pictures.so", true, "is damaged: it holds "},
      {{"--format", "netcdf", "-d", "0.5"},
       "depthseries-netcdf.so",
       false,
       "which does not fit this program (its table is of interface "},
      {{"--plot", "section:s.png"},
       "depthseries-pictures.so",
       false,
       "which does not fit this program (its table holds "},
  };
  for (const Case& c : cases) {
    if (!module_built(c.module)) continue;
    SCOPED_TRACE(std::string(c.module) + (c.truncated ? ", cut short" : ", misfit table"));
    const std::string module = dir.file(c.module);
    if (c.truncated) {
      // Cut inside its loadable part (the symbols and debugging data after it
      // are never mapped).
      std::string bytes = read_file(program_folder() + "/" + c.module);
      write_file(module, bytes.substr(0, loaded_end(bytes) - 4096));
    } else {
      std::filesystem::copy_file(MISFIT_MODULE_PATH, module);
    }
    std::vector<std::string> argv = alone.argv(c.args);
    ChildResult r = run_child(argv, StdinSource::null(), dir.path());
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.err.rfind(std::string("depthseries: ") +
                              (c.args[0] == "--plot" ? "--plot" : "the NetCDF format") +
                              " needs the module " + c.module + ", which ",
                          0),
              0u)
        << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    // The usage error's line and the usual hint.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    std::filesystem::remove(module);
  }
  EXPECT_FALSE(file_exists(dir.file("soil_profile.nc")));
  EXPECT_FALSE(file_exists(dir.file("s.png")));
}

// The drawing library's drivers come from the folder it was built with, never
// from one the environment names: a folder with a driver that is no code (or
// another build's) changes nothing.
TEST(OutputModules, DriverFolderFromTheEnvironmentIsNotUsed) {
  TempDir dir;
  const std::string drivers = dir.file("drivers");
  std::filesystem::create_directory(drivers);
  write_file(drivers + "/cairo.driver_info",
             "pngcairo:Cairo PNG Driver:0:cairo:105:pngcairo\n"
             "pdfcairo:Cairo PDF Driver:0:cairo:101:pdfcairo\n");
  write_file(drivers + "/svg.driver_info", "svg:Scalable Vector Graphics (SVG 1.1):1:svg:57:svg\n");
  write_file(drivers + "/cairo.so", "not a driver\n");
  write_file(drivers + "/svg.so", "not a driver\n");
  const std::string profile = std::string(EXAMPLES_DIR) + "/soil_profile.txt";
  const std::vector<std::string> argv = {DEPTHSERIES_PATH, "--plot", "section:a.png", "--plot",
                                         "series:a.svg",   "-d",     "0.5",           profile};
  ChildOptions plain;
  plain.cwd = dir.path();
  ChildResult ref = run_child(argv, StdinSource::null(), plain);
  if (ref.status == 3) GTEST_SKIP() << "a build without pictures: " << ref.err;
  ASSERT_EQ(ref.status, 0) << ref.err;
  const std::string png = read_file(dir.file("a.png"));
  const std::string svg = read_file(dir.file("a.svg"));
  std::filesystem::remove(dir.file("a.png"));
  std::filesystem::remove(dir.file("a.svg"));
  ChildOptions bogus = plain;
  bogus.env.push_back("PLPLOT_DRV_DIR=" + drivers);
  ChildResult r = run_child(argv, StdinSource::null(), bogus);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(read_file(dir.file("a.png")) == png) << "another picture";
  EXPECT_EQ(read_file(dir.file("a.svg")).size(), svg.size());
}

}  // namespace
