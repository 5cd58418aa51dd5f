/*
 * Runs the console dialogue. It asks for a profile file name and opens that file on the profile
 * unit. Then, for each target depth, it asks for the depth and for a series file name, connects
 * that file to the series unit and runs one depth pass that writes it. One ProfileReader is
 * started before the loop and reused by every pass. After each pass, a yes answer rewinds the
 * profile unit and frees the series unit for the next file. The run ends by closing the profile
 * unit and stopping.
 */
#include "app/dialogue.h"

#include "app/depth_pass.h"
#include "profile/profile_reader.h"
#include "profile/series_writer.h"
#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"
#include "recordio/input/input.h"
#include "recordio/output/output.h"

namespace depthseries {

namespace {

// Both file names are read into buffers of this fixed length and opened with the same length.
constexpr int kNameLength = 120;

constexpr RecordLayout kInputFilePrompt =
    make_layout(R"((" Enter the name of the input file ", $))");
constexpr RecordLayout kNote = make_layout(
    R"((" You can enter as many depths as you like. You will be asked for them ", /, "one at a time. Each depth has its own output file. ", $))");
constexpr RecordLayout kDepthPrompt = make_layout(R"((" Enter the target depth in meters ", $))");
constexpr RecordLayout kOutputFilePrompt =
    make_layout(R"((" Enter the name of the output file ", $))");
constexpr RecordLayout kMorePrompt =
    make_layout(R"((" Do you want to pick any more target depths? ", $))");
constexpr RecordLayout kTextLayout = make_layout("(A)");

void write_prompt(const RecordLayout& layout) {
  write_formatted(kUnitConsoleOutput, layout, nullptr, 0);
}

void write_blank_line() { write_free_form(kUnitConsoleOutput, " ", 1); }

void read_text(char* text, int length) {
  read_with_layout(kUnitConsoleInput, kTextLayout, in_text(text, length), false);
}

}  // namespace

void run_dialogue() {
  start_run();
  char profile_name[kNameLength];
  char series_name[kNameLength];
  double target_depth = 0.0;
  char answer = 'y';
  ProfileReader reader;
  // Started once; every later pass reuses it, which is why the profile unit is rewound between
  // passes rather than reopened.
  start_profile_reader(&reader, kProfileUnit, false);

  write_prompt(kInputFilePrompt);
  read_text(profile_name, kNameLength);
  open_channel(kProfileUnit, profile_name, kNameLength, "old", OpenUse::kInput);
  write_blank_line();
  write_prompt(kNote);
  write_blank_line();

  answer = 'y';
  while (answer == 'Y' || answer == 'y') {
    write_blank_line();
    write_prompt(kDepthPrompt);
    read_free_form(kUnitConsoleInput, &target_depth);
    write_blank_line();
    write_prompt(kOutputFilePrompt);
    read_text(series_name, kNameLength);
    open_channel(kSeriesUnit, series_name, kNameLength, "unknown", OpenUse::kOutput);
    DepthTarget target{target_depth, kSeriesUnit, false};
    // The pass reads the profile to its end, leaving the profile unit there.
    run_depth_pass(&reader, &target, 1);
    write_blank_line();
    write_prompt(kMorePrompt);
    // A single character is read, and any answer but y or Y ends the loop.
    read_text(&answer, 1);
    if (answer == 'y' || answer == 'Y') {
      // The next pass needs the reader's unit at the first line of the profile file, and the last
      // pass left it at the end.
      rewind_channel(kProfileUnit);
      // Frees the series unit so the next iteration can connect it afresh to the next output file.
      close_channel(kSeriesUnit);
    }
  }
  close_channel(kProfileUnit);
  stop_run();
}

}  // namespace depthseries
