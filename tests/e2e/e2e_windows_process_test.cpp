// The Windows build, run from here through DEPTHSERIES_COMMAND (a
// compatibility layer): the interrupt key reaches it as the console's
// control-C event. Skipped for the native build, whose signals are tested on
// their own.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/support/e2e_support.h"

namespace {

class WindowsBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* command = std::getenv("DEPTHSERIES_COMMAND");
    if (command == nullptr || *command == '\0') {
      GTEST_SKIP() << "needs the Windows build in DEPTHSERIES_COMMAND";
    }
  }
  TempDir dir;
};

TEST_F(WindowsBuild, InterruptKeyAtEachPrompt) {
  write_file(dir.file("p.txt"), profile_text(3, 15, example_rows()));
  struct Case {
    const char* typed;
    const char* prompt;
  } cases[] = {
      {"", " Enter the name of the input file "},
      {"p.txt\n", " Enter the target depth in meters "},
      {"p.txt\n0.5\nd.txt\n", " Do you want to pick any more target depths? "},
  };
  for (const Case& c : cases) {
    ChildOptions options;
    options.cwd = dir.path();
    LiveChild child(program_argv(), options);
    child.write_input(c.typed);
    ASSERT_TRUE(child.wait_for_output(c.prompt)) << c.prompt;
    child.send_signal(SIGINT);
    ChildResult r = child.finish();
    // 0xC000013A, the status of a process ended by Ctrl-C: never success.
    EXPECT_EQ(low_byte(r.status), 0x3A) << c.prompt;
    EXPECT_EQ(r.err, "depthseries: error (200): program aborting due to control-C event\n")
        << c.prompt;
  }
  // The pass before the last prompt had finished its file.
  EXPECT_EQ(read_file(dir.file("d.txt")),
            series_header("        15") +
                " 2008   45    6   30   SM     0.500  284.000  0.4000E+00"
                "  0.5000E-01  0.4500E+00  0.3000E-04   B\r\n");
}

}  // namespace
