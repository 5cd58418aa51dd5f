/*
 * Formats the single line for a profile pass that ended on a row out of place or on a cut-off end,
 * using the reader's end kind, mismatch record, line counters and last step. Each function returns
 * false and writes nothing for any other end. profile_name opens a brief statement on the reader's
 * unit to get the file's name, so the unit must still be connected.
 */
#include "app/profile_end.h"

#include <cstdio>

#include "app/output/csv_fields.h"
#include "recordio/channel/channel.h"

namespace depthseries {

namespace {

ChannelName profile_name(const ProfileReader& reader) {
  Channel* ch = begin_statement(reader.unit);
  ChannelName name = channel_name(ch);
  end_statement(ch);
  return name;
}

void iso_time(char (&out)[kCsvTimeMax], const StepTime& t) {
  format_iso_time(out, t.year, t.day_of_year, t.hour, t.minute);
}

}  // namespace

bool describe_block_mismatch(const ProfileReader& reader, char* line, std::size_t size) {
  if (reader.end != ProfileEnd::kBlockMismatch) return false;
  const BlockMismatch& m = reader.mismatch;
  char found[kCsvTimeMax], expected[kCsvTimeMax], where[kCsvTimeMax + 40];
  iso_time(found, m.found);
  // An expected node of 1 means a new step was due, so no expected time is given.
  if (m.expected_node == 1) {
    std::snprintf(where, sizeof where, "node 1 of a new step");
  } else {
    iso_time(expected, m.expected);
    std::snprintf(where, sizeof where, "node %d of the step %s", m.expected_node, expected);
  }
  std::snprintf(line, size,
                "%s, line %lld: node %d of the step %s where %s was expected: does the header's "
                "node count (%d) match the file?",
                profile_name(reader).text, m.line, m.found_node, found, where, m.node_count);
  return true;
}

bool describe_cut_end(const ProfileReader& reader, char* line, std::size_t size) {
  if (reader.end != ProfileEnd::kCutStep && reader.end != ProfileEnd::kBlankLines) return false;
  char lines[64];
  if (reader.first_left_out == reader.line_number) {
    std::snprintf(lines, sizeof lines, "line %lld is", reader.line_number);
  } else {
    std::snprintf(lines, sizeof lines, "lines %lld-%lld are", reader.first_left_out,
                  reader.line_number);
  }
  // Kept as the wording when the reader holds no complete step.
  char last[kCsvTimeMax + 48] = "no time step is complete";
  if (reader.have_step) {
    char time[kCsvTimeMax];
    iso_time(time, reader.last_step);
    std::snprintf(last, sizeof last, "the last complete time step is %s", time);
  }
  std::snprintf(line, size, "warning: %s ends %s: %s left out; %s", profile_name(reader).text,
                reader.end == ProfileEnd::kBlankLines ? "in blank lines" : "inside a time step",
                lines, last);
  return true;
}

}  // namespace depthseries
