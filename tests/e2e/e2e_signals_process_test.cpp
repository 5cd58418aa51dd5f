// Console events sent to the real program: at each prompt, in the middle of a
// depth pass over a large profile file, in the scripted mode, and at random
// moments of many runs. Whatever the moment, the run ends with the event's
// one diagnostic line and status (or finishes first, silently, with 0), and
// every depth series file holds whole records only: never a torn record,
// never the old tail of an existing file after new records.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/e2e_support.h"

namespace {

bool windows_build() {
  const char* cmd = std::getenv("DEPTHSERIES_COMMAND");
  return cmd != nullptr && *cmd != '\0';
}

struct Event {
  int sig;
  const char* name;
  int status;  // low byte of the exit status
};

// Under the compatibility layer only the interrupt key becomes a console
// event, and its status is that of a process ended by Ctrl-C (0xC000013A).
std::vector<Event> events() {
  if (windows_build()) return {{SIGINT, "control-C", 0x3A}};
  return {{SIGINT, "control-C", 130}, {SIGQUIT, "control-BREAK", 1}, {SIGHUP, "window-CLOSE", 2}};
}

std::string event_line(const Event& e) {
  return std::string("depthseries: error (200): program aborting due to ") + e.name + " event\n";
}

long long file_size(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

std::string read_prefix(const std::string& path, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string s(n, '\0');
  in.read(s.data(), static_cast<std::streamsize>(n));
  s.resize(static_cast<std::size_t>(in.gcount()));
  return s;
}

bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// A depth series file cut short by the end of the run: a prefix of the
// complete file that ends at a record's end (the complete file has CR LF only
// at the ends of its records).
bool whole_records_of(const std::string& part, const std::string& complete) {
  if (!starts_with(complete, part)) return false;
  return part.empty() || (part.size() >= 2 && part.compare(part.size() - 2, 2, "\r\n") == 0);
}

// A profile of four nodes (0, 0.4, 0.8 and 1.6 m) and one time step per
// block, so that each block gives one record at 0.5 and at 1.2 metres.
std::string block_profile(int blocks) {
  std::string s = header_line(4, 15) + "\r\n second header line\r\n third header line\r\n";
  s.reserve(s.size() + static_cast<std::size_t>(blocks) * 4 * 103);
  const char* depths[] = {"0.0", "0.4", "0.8", "1.6"};
  for (int b = 0; b < blocks; ++b) {
    RowText r;
    r.year = std::to_string(2000 + b / 8760);
    r.day = std::to_string(1 + (b / 24) % 365);
    r.hour = std::to_string(b % 24);
    r.minute = "0";
    for (int j = 0; j < 4; ++j) {
      char value[32];
      r.node = std::to_string(j + 1);
      r.depth = depths[j];
      std::snprintf(value, sizeof value, "%.2f", 270.0 + j + (b % 100) * 0.1);
      r.grtemp = value;
      std::snprintf(value, sizeof value, "%.4f", 0.1 + 0.01 * j + (b % 7) * 0.001);
      r.water = value;
      r.ice = "0.0";
      r.water_ice = value;
      r.vapour = "0.00001";
      r.flag = j < 2 ? "A" : "B";
      s += row_line(r) + "\r\n";
    }
  }
  return s;
}

// The bytes standard output shows before each prompt (answers not echoed).
const std::string DEPTH_SCREEN = "  \r\n Enter the target depth in meters ";
const std::string OUTPUT_SCREEN =
    "  \r\n Enter the target depth in meters   \r\n"
    " Enter the name of the output file ";
const std::string MORE_SCREEN = screen_depth();

// The pid of this thread's newest child (LiveChild does not show it).
int newest_child() {
  std::ifstream in("/proc/thread-self/children");
  int pid = -1, p;
  while (in >> p) pid = p;
  return pid;
}

// Waits until the child has blocked the three event signals in its main
// thread and started a second thread (its event thread): from then on, the
// signals reach that thread and no longer end the program by their default
// action. The program does this before it writes anything.
bool wait_events_taken(int pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  const unsigned long long wanted =
      (1ull << (SIGINT - 1)) | (1ull << (SIGQUIT - 1)) | (1ull << (SIGHUP - 1));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(path);
    if (!in.is_open()) return false;
    unsigned long long blocked = 0;
    int threads = 0;
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("SigBlk:", 0) == 0) blocked = std::stoull(line.substr(7), nullptr, 16);
      if (line.rfind("Threads:", 0) == 0) threads = std::stoi(line.substr(8));
      // Already ended: the signal will find nothing to end.
      if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) return true;
    }
    if ((blocked & wanted) == wanted && threads >= 2) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// The depth series file of an uninterrupted dialogue.
std::string complete_series(const std::string& profile, const std::string& depth) {
  TempDir dir;
  ChildResult r = run_child(
      program_argv(), StdinSource::bytes(profile + "\n" + depth + "\nref.txt\nn\n"), dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  return read_file(dir.file("ref.txt"));
}

// A profile file written once per test program, with the complete depth
// series files of its depths.
struct SharedProfile {
  TempDir dir;
  std::string path;
  std::string series_05, series_12;
  explicit SharedProfile(int blocks, bool both_depths) : path(dir.file("profile.txt")) {
    write_file(path, block_profile(blocks));
    series_05 = complete_series(path, "0.5");
    if (both_depths) series_12 = complete_series(path, "1.2");
  }
};

// About 40 MB: a pass takes a while even in a fast build.
const SharedProfile& big_profile() {
  static SharedProfile p(100000, true);
  return p;
}

// About 1.6 MB: a pass takes about as long as the random delays of the
// stress runs.
const SharedProfile& small_profile() {
  static SharedProfile p(4000, false);
  return p;
}

class Signals : public ::testing::Test {
 protected:
  TempDir dir;
  ChildOptions in_dir() {
    ChildOptions o;
    o.cwd = dir.path();
    return o;
  }
};

TEST_F(Signals, EventAtEachPrompt) {
  write_file(dir.file("p.txt"), profile_text(3, 15, example_rows()));
  std::string first_series;
  {
    ChildResult r =
        run_child(program_argv(), StdinSource::bytes("p.txt\n0.5\nref.txt\nn\n"), dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    first_series = read_file(dir.file("ref.txt"));
  }
  struct Prompt {
    const char* what;
    std::string typed;   // answers given before it
    std::string screen;  // standard output up to it
    bool series_written;
  } prompts[] = {
      {"input file", "", " Enter the name of the input file ", false},
      {"depth", "p.txt\n", screen_start() + DEPTH_SCREEN, false},
      {"output file, first depth", "p.txt\n0.5\n", screen_start() + OUTPUT_SCREEN, false},
      {"output file, second depth", "p.txt\n0.5\nd1.txt\ny\n0.75\n",
       screen_start() + MORE_SCREEN + OUTPUT_SCREEN, true},
      {"more depths", "p.txt\n0.5\nd1.txt\n", screen_start() + MORE_SCREEN, true},
  };
  for (const Event& e : events()) {
    for (const Prompt& p : prompts) {
      std::remove(dir.file("d1.txt").c_str());
      LiveChild child(program_argv(), in_dir());
      child.write_input(p.typed);
      ASSERT_TRUE(child.wait_for_output(p.screen)) << p.what << "\n" << child.out();
      child.send_signal(e.sig);
      ChildResult r = child.finish();
      SCOPED_TRACE(std::string(e.name) + " at the " + p.what + " prompt");
      EXPECT_EQ(low_byte(r.status), e.status);
      EXPECT_EQ(r.err, event_line(e));
      EXPECT_EQ(r.out, p.screen);
      if (p.series_written) {
        EXPECT_EQ(read_file(dir.file("d1.txt")), first_series);
      } else {
        EXPECT_FALSE(file_exists(dir.file("d1.txt")));
      }
    }
  }
}

// The event comes once the pass has written some records: the file of an
// existing longer file and of a new one alike holds the header and k whole
// records, the first k of the complete run's.
TEST_F(Signals, EventDuringADepthPassLeavesWholeRecords) {
  const std::string& big_path = big_profile().path;
  const std::string& big_05 = big_profile().series_05;
  const std::string old_content(big_05.size() + 5000, 'x');
  for (const Event& e : events()) {
    for (bool existing : {true, false}) {
      SCOPED_TRACE(std::string(e.name) + (existing ? ", existing file" : ", new file"));
      std::string out = dir.file("d.txt");
      std::remove(out.c_str());
      if (existing) write_file(out, old_content);
      LiveChild child(program_argv(), in_dir());
      child.write_input(big_path + "\n0.5\nd.txt\nn\n");
      // Some records past the header: the pass is under way.
      const long long header = static_cast<long long>(series_header("        15").size());
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      // (An existing file is cut right after the first record: until then its
      // old content follows.)
      auto under_way = [&] {
        long long size = file_size(out);
        return starts_with(read_prefix(out, 8), "freq_id:") && size > header + 980 &&
               size < static_cast<long long>(old_content.size());
      };
      while (!under_way() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
      child.send_signal(e.sig);
      ChildResult r = child.finish();
      EXPECT_EQ(low_byte(r.status), e.status);
      EXPECT_EQ(r.err, event_line(e));
      std::string got = read_file(out);
      EXPECT_TRUE(whole_records_of(got, big_05)) << got.size() << " bytes";
      EXPECT_LT(got.size(), big_05.size()) << "the pass had ended before the event";
      EXPECT_GT(got.size(), series_header("        15").size());
    }
  }
}

TEST_F(Signals, ScriptedModeInterruptedMidPass) {
  const std::string& big_path = big_profile().path;
  const std::string& big_05 = big_profile().series_05;
  const std::string& big_12 = big_profile().series_12;
  const std::string old_content(big_12.size() + 5000, 'x');
  for (const Event& e : events()) {
    SCOPED_TRACE(e.name);
    std::remove(dir.file("a.txt").c_str());
    write_file(dir.file("b.txt"), old_content);
    LiveChild child(program_argv({"-d", "0.5:a.txt", "-d", "1.2:b.txt", big_path}), in_dir());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (file_size(dir.file("a.txt")) < 1000 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    child.send_signal(e.sig);
    ChildResult r = child.finish();
    EXPECT_EQ(low_byte(r.status), e.status);
    EXPECT_EQ(r.err, event_line(e));
    std::string a = read_file(dir.file("a.txt"));
    std::string b = read_file(dir.file("b.txt"));
    EXPECT_TRUE(whole_records_of(a, big_05)) << a.size() << " bytes";
    EXPECT_TRUE(whole_records_of(b, big_12)) << b.size() << " bytes";
    EXPECT_LT(a.size(), big_05.size()) << "the pass had ended before the event";
  }
}

// Many runs, the event at a random moment from the program's start to its
// end. Every outcome is checked against the only valid ones.
TEST_F(Signals, StressEventsAtRandomMoments) {
  const bool windows = windows_build();
  const int runs = windows ? 12 : 300;
  const std::vector<Event> evs = events();
  const std::string& small_path = small_profile().path;
  const std::string& small_05 = small_profile().series_05;
  const std::string old_content(small_05.size() + 3000, 'x');
  std::mt19937 rng(std::random_device{}());
  std::map<std::string, int> outcomes;
  for (int i = 0; i < runs; ++i) {
    TempDir run_dir;
    const Event& e = evs[rng() % evs.size()];
    const bool existing = (i % 2) == 0;
    // The compatibility layer takes the event only once its handler is in:
    // there the run is a dialogue and the event comes after the first prompt.
    const bool scripted = !windows && rng() % 3 == 0;
    // Half the runs early (start, dialogue, connection, first records).
    const int delay_us = static_cast<int>(rng() % 2 == 0 ? rng() % 3001 : rng() % 40001);
    std::string out = run_dir.file("out.txt");
    if (existing) write_file(out, old_content);
    ChildOptions options;
    options.cwd = run_dir.path();
    options.timeout_seconds = 15;
    std::vector<std::string> argv =
        scripted ? program_argv({"-d", "0.5:out.txt", small_path}) : program_argv();
    LiveChild child(argv, options);
    if (windows) {
      ASSERT_TRUE(child.wait_for_output(" Enter the name of the input file "));
    } else {
      ASSERT_TRUE(wait_events_taken(newest_child())) << "run " << i;
    }
    if (!scripted) child.write_input(small_path + "\n0.5\nout.txt\nn\n");
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    child.send_signal(e.sig);
    ChildResult r = child.finish();
    ASSERT_FALSE(r.timed_out) << "run " << i << " hung";

    std::string got = file_exists(out) ? read_file(out) : std::string("<none>");
    SCOPED_TRACE("run " + std::to_string(i) + ": " + e.name +
                 (scripted ? " scripted" : " dialogue") +
                 (existing ? ", existing file" : ", new file") + ", delay " +
                 std::to_string(delay_us) + " us, status " + std::to_string(r.status) + ", file " +
                 std::to_string(got.size()) + " bytes");
    std::string outcome;
    if (low_byte(r.status) == 0) {
      // The run finished first: silent success and the complete file.
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(got, small_05);
      outcome = "finished first";
    } else {
      ASSERT_EQ(low_byte(r.status), e.status) << r.err;
      EXPECT_EQ(r.err, event_line(e));
      bool untouched = existing ? got == old_content : (got == "<none>" || got.empty());
      if (untouched) {
        outcome = !scripted && r.out.empty() ? "ended before the first prompt"
                                             : "ended before the first record";
      } else {
        EXPECT_TRUE(whole_records_of(got, small_05)) << got.substr(0, 300);
        outcome = got == small_05 ? "ended after the last record" : "ended mid-pass";
      }
    }
    ++outcomes[outcome];
    if (::testing::Test::HasFailure()) break;
  }
  std::ostringstream summary;
  for (const auto& [what, count] : outcomes) summary << " " << what << ": " << count << ";";
  std::printf("[   INFO   ] %d runs:%s\n", runs, summary.str().c_str());
  RecordProperty("outcomes", summary.str());
}

}  // namespace

namespace {

// Every event at a random moment of a scripted run that writes a CSV under a
// temporary name and a product file besides: whatever the moment, the one
// diagnostic of the event and its status (never a second condition from the
// main thread that found its channel closed), or success; no temporary left.
TEST_F(Signals, StressEventsDuringCsvAndProductRuns) {
  if (windows_build()) GTEST_SKIP() << "the POSIX signals only";
  const std::vector<Event> evs = {
      {SIGINT, "control-C", 130}, {SIGHUP, "window-CLOSE", 2}, {SIGTERM, "", 143}};
  const std::string& small_path = small_profile().path;
  std::mt19937 rng(std::random_device{}());
  std::map<int, int> statuses;
  for (int i = 0; i < 150; ++i) {
    TempDir run_dir;
    const Event& e = evs[rng() % evs.size()];
    const int delay_us = static_cast<int>(rng() % 60001);
    ChildOptions options;
    options.cwd = run_dir.path();
    options.timeout_seconds = 15;
    LiveChild child(program_argv({"--format", "csv", "-d", "0.5,1.2", "--output", "x.csv", "--thaw",
                                  "th.csv", small_path}),
                    options);
    ASSERT_TRUE(wait_events_taken(newest_child())) << "run " << i;
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    child.send_signal(e.sig);
    ChildResult r = child.finish();
    ASSERT_FALSE(r.timed_out) << "run " << i << " hung";
    SCOPED_TRACE("run " + std::to_string(i) + ", signal " + std::to_string(e.sig) + ", delay " +
                 std::to_string(delay_us) + " us");
    ++statuses[low_byte(r.status)];
    if (low_byte(r.status) == 0) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(low_byte(r.status), e.status) << r.err;
      EXPECT_EQ(r.err, e.sig == SIGTERM ? std::string("depthseries: terminated (SIGTERM)\n")
                                        : event_line(e));
    }
    for (const auto& entry : std::filesystem::directory_iterator(run_dir.path())) {
      std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "x.csv" || name == "th.csv") << "left behind: " << name;
    }
    if (::testing::Test::HasFailure()) break;
  }
  std::ostringstream summary;
  for (const auto& [status, count] : statuses) summary << " status " << status << ": " << count;
  std::printf("[   INFO   ] 150 runs:%s\n", summary.str().c_str());
}

}  // namespace

namespace {

// Opens the FIFO for writing once the program reads it (-1 when it never does).
int open_fifo_writer(const std::string& fifo) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int fd = -1;
  while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
    fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (fd >= 0) fcntl(fd, F_SETFL, 0);
  return fd;
}

std::vector<std::string> temporaries_in(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.find(".depthseries-") != std::string::npos) found.push_back(name);
  }
  return found;
}

// SIGTERM and every signal whose default action would end the program on the
// spot, sent mid-pass (the program waits on a FIFO for the rest of its
// profile, its whole-file outputs open under temporary names): one line,
// status 128 + the signal's number, no temporary left, and the outputs of an
// earlier run as they were.
TEST_F(Signals, TerminationSignalsMidPassRemoveTheTemporaries) {
  if (windows_build()) GTEST_SKIP() << "the POSIX signals only";
  const std::string profile = block_profile(200);
  const std::string first_part = profile.substr(0, profile.size() / 2);
  for (const NamedSignal& q : kTerminationSignals) {
    SCOPED_TRACE(q.name);
    TempDir run_dir;
    const std::string fifo = run_dir.file("p.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    write_file(run_dir.file("x.csv"), "an earlier run's table\n");
    write_file(run_dir.file("th.csv"), "an earlier run's thaw\n");
    ChildOptions options;
    options.cwd = run_dir.path();
    LiveChild child(program_argv({"--format", "csv", "-d", "0.5,1.2", "--output", "x.csv", "--thaw",
                                  "th.csv", "p.fifo"}),
                    options);
    int fd = open_fifo_writer(fifo);
    ASSERT_GE(fd, 0) << "the program never opened its profile";
    ASSERT_EQ(write(fd, first_part.data(), first_part.size()),
              static_cast<ssize_t>(first_part.size()));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (temporaries_in(run_dir.path()).size() < 2 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(temporaries_in(run_dir.path()).size(), 2u) << "the outputs were never opened";
    child.send_signal(q.sig);
    ChildResult r = child.finish();
    close(fd);
    EXPECT_EQ(r.status, 128 + q.sig);
    EXPECT_EQ(r.err, std::string("depthseries: terminated (") + q.name + ")\n");
    EXPECT_TRUE(temporaries_in(run_dir.path()).empty());
    EXPECT_EQ(read_file(run_dir.file("x.csv")), "an earlier run's table\n");
    EXPECT_EQ(read_file(run_dir.file("th.csv")), "an earlier run's thaw\n");
  }
}

}  // namespace
