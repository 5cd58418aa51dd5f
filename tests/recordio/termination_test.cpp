// Diagnostic lines: their form, the platform error line before them, the
// listing after a severe one, and the message catalogue.
#include "recordio/ending/termination.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "recordio/common/conditions.h"
#include "recordio/common/messages.h"

using namespace depthseries;

namespace {

// Captures standard error around one issue_diagnostic call and returns it, for conditions whose
// diagnostic returns instead of ending the process.
std::string diagnostic_of(std::uint32_t code, int unit, const char* insert, int error) {
  testing::internal::CaptureStderr();
  issue_diagnostic(code, unit, insert, error);
  return testing::internal::GetCapturedStderr();
}

TEST(Termination, ErrorDiagnosticIsOneLineAndReturns) {
  EXPECT_EQ(diagnostic_of(kSeverityError | kCondAbortEvent, 0, "control-BREAK", 0),
            "depthseries: error (200): program aborting due to control-BREAK event\n");
  // A nonzero system error code adds the system's own text as a line before the diagnostic.
  EXPECT_EQ(diagnostic_of(kSeverityError | kCondWriteError, -1, "CONOUT$", EPIPE),
            "depthseries: Broken pipe\n"
            "depthseries: error (38): error during write, unit -1, file CONOUT$\n");
}

TEST(TerminationDeathTest, SevereDiagnosticListsTheStackAndExitsWithTheNumber) {
  // A severe condition ends the process with its message number as status, after the diagnostic
  // and a stack listing that begins at frame #0.
  EXPECT_EXIT(raise_severe(kCondFileNotFound, 5, "/data/profile.txt", 0),
              testing::ExitedWithCode(29),
              "^depthseries: severe \\(29\\): file not found, unit 5, file /data/profile.txt\n"
              "  #0 ");
  // The console input unit appears as -4 with its fixed name.
  EXPECT_EXIT(raise_severe(kCondReadError, kUnitConsoleInput, kNameConsoleInput, EIO),
              testing::ExitedWithCode(39),
              "^depthseries: Input/output error\n"
              "depthseries: severe \\(39\\): error during read, unit -4, file CONIN\\$\n");
  // Passing a severe code straight to issue_diagnostic also ends the process.
  EXPECT_EXIT(
      issue_diagnostic(severe_code(kCondInputConversion), kUnitInternal, kNameInternalFormatted, 0),
      testing::ExitedWithCode(64),
      "^depthseries: severe \\(64\\): input conversion error, unit -5, file Internal "
      "Formatted Read\n");
  // The note takes the place of the system text line.
  EXPECT_EXIT(raise_severe_with_note(kCondInputConversion, 5, "/p.txt", "node count 0"),
              testing::ExitedWithCode(64),
              "^depthseries: node count 0\n"
              "depthseries: severe \\(64\\): input conversion error, unit 5, file /p.txt\n");
}

TEST(Termination, EveryConditionHasItsMessage) {
  // Each condition number here must have a text containing the unit and file inserts.
  const int numbers[] = {9, 10, 20, 22, 24, 28, 29, 30, 38, 39, 40, 42, 43, 47, 59, 60, 61, 64, 66};
  for (int n : numbers) {
    ASSERT_NE(message_text(n), nullptr) << n;
    EXPECT_NE(std::string(message_text(n)).find(", unit %d, file %s"), std::string::npos) << n;
  }
  // Number 200 takes only the event name, with no unit or file.
  EXPECT_STREQ(message_text(200), "program aborting due to %s event");
  // A number without a message gives null.
  EXPECT_EQ(message_text(1), nullptr);
}

}  // namespace
