// Signals beyond the console events: SIGTERM (and every signal whose default
// action would end the program on the spot) ends the run like an event, with
// a line and status of its own; a signal ignored when the program started
// (nohup, a background job) stays ignored; and a program that cannot start
// its event thread says so before it opens anything.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/e2e_support.h"

namespace {

// The pid of this thread's newest child (LiveChild does not show it).
int newest_child() {
  std::ifstream in("/proc/thread-self/children");
  int pid = -1, p;
  while (in >> p) pid = p;
  return pid;
}

// Until the program has started its event thread (a second thread) and
// blocked the signals it takes: from then on the signals are its own.
bool wait_started(int pid, unsigned long long taken) {
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(path);
    unsigned long long blocked = 0;
    int threads = 0;
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("SigBlk:", 0) == 0) blocked = std::stoull(line.substr(7), nullptr, 16);
      if (line.rfind("Threads:", 0) == 0) threads = std::stoi(line.substr(8));
    }
    if ((blocked & taken) == taken && threads >= 2) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

unsigned long long bit(int sig) { return 1ull << (sig - 1); }

class SignalDispositions : public ::testing::Test {
 protected:
  TempDir dir;
  ChildOptions options() {
    ChildOptions o;
    o.cwd = dir.path();
    o.env.push_back(std::string("P=") + DEPTHSERIES_PATH);
    return o;
  }
};

TEST_F(SignalDispositions, TerminationEndsTheRunWithWholeRecords) {
  const std::string profile = long_profile(80000);
  write_file(dir.file("p.txt"), profile);
  ChildResult ref =
      run_child({DEPTHSERIES_PATH, "-d", "0.5:ref.txt", "p.txt"}, StdinSource::null(), dir.path());
  ASSERT_EQ(ref.status, 0) << ref.err;
  const std::string reference = read_file(dir.file("ref.txt"));

  // At the first prompt of the dialogue (SIGTERM and each signal that would
  // end the program on the spot), and in the middle of a pass.
  for (const NamedSignal& q : kTerminationSignals) {
    LiveChild child({DEPTHSERIES_PATH}, options());
    ASSERT_TRUE(child.wait_for_output(" Enter the name of the input file ")) << q.name;
    child.send_signal(q.sig);
    ChildResult r = child.finish();
    EXPECT_EQ(r.status, 128 + q.sig) << q.name;
    EXPECT_EQ(r.err, std::string("depthseries: terminated (") + q.name + ")\n");
  }
  {
    LiveChild child({DEPTHSERIES_PATH, "-d", "0.5:o.txt", "p.txt"}, options());
    ASSERT_TRUE(wait_started(newest_child(), bit(SIGTERM)));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    child.send_signal(SIGTERM);
    ChildResult r = child.finish();
    std::string part = read_file(dir.file("o.txt"));
    if (r.status == 0) {
      EXPECT_TRUE(part == reference) << "finished first";
    } else {
      EXPECT_EQ(r.status, 143);
      EXPECT_EQ(r.err, "depthseries: terminated (SIGTERM)\n");
      EXPECT_EQ(reference.compare(0, part.size(), part), 0);
      // A signal that comes before the first record leaves the file empty,
      // which holds whole records too.
      if (!part.empty()) {
        EXPECT_EQ(part.substr(part.size() - 2), "\r\n") << part.size() << " bytes";
      }
    }
  }
}

// Ignored by whoever started the program, each signal leaves the dialogue
// running to its normal end.
TEST_F(SignalDispositions, SignalsIgnoredAtStartStayIgnored) {
  write_file(dir.file("p.txt"), profile_text(3, 15, example_rows()));
  ChildResult ref =
      run_child({DEPTHSERIES_PATH}, StdinSource::bytes("p.txt\n0.5\nref.txt\nn\n"), dir.path());
  ASSERT_EQ(ref.status, 0) << ref.err;
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    std::vector<int> sent;
  } cases[] = {
      {"nohup", {"nohup", DEPTHSERIES_PATH}, {SIGHUP}},
      {"background job", {"sh", "-c", "trap '' INT QUIT; exec \"$P\""}, {SIGINT, SIGQUIT}},
      {"SIGTERM ignored", {"sh", "-c", "trap '' TERM; exec \"$P\""}, {SIGTERM}},
      {"timer and user signals ignored",
       {"sh", "-c", "trap '' USR1 USR2 ALRM XCPU VTALRM PROF; exec \"$P\""},
       {SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF}},
  };
  for (const Case& c : cases) {
    std::remove(dir.file("d.txt").c_str());
    LiveChild child(c.argv, options());
    ASSERT_TRUE(child.wait_for_output(" Enter the name of the input file ")) << c.what;
    // The events it still takes are its own by now; the ignored ones are not.
    unsigned long long taken = 0;
    for (int sig :
         {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF})
      taken |= bit(sig);
    for (int sig : c.sent) taken &= ~bit(sig);
    ASSERT_TRUE(wait_started(newest_child(), taken)) << c.what;
    for (int sig : c.sent) child.send_signal(sig);
    // Time for a signal that is taken to end the run before the answers.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    child.write_input("p.txt\n0.5\nd.txt\nn\n");
    child.close_input();
    ChildResult r = child.finish();
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(read_file(dir.file("d.txt")), read_file(dir.file("ref.txt"))) << c.what;
  }
}

// A stack limit of some GiB makes every thread's stack that large, and an
// address-space limit below it leaves no room for one.

TEST_F(SignalDispositions, NoEventThreadEndsBeforeAnythingIsOpened) {
#ifdef UNDER_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#endif
  write_file(dir.file("p.txt"), profile_text(3, 15, example_rows()));
  ChildResult r = run_child(
      {"bash", "-c", "ulimit -s 4000000 && ulimit -v 400000 && exec \"$P\" -d 0.5:o.txt p.txt"},
      StdinSource::null(), options());
  EXPECT_EQ(r.status, 71);
  EXPECT_EQ(r.err,
            "depthseries: Resource temporarily unavailable\n"
            "depthseries: cannot start the thread that takes console events; nothing done\n");
  EXPECT_FALSE(file_exists(dir.file("o.txt")));
}

}  // namespace
