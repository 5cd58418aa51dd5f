/*
 * Implements ExportOutput for the CSV and GTN-P formats, plus two text helpers for NetCDF
 * metadata. open prepares the single file through the commit, and the file goes to standard output
 * when to_stdout is set. begin writes the header. Each step writes the block's records. end
 * finishes the file.
 */
#include "app/export/export_pass.h"

#include <cstdio>
#include <cstring>

#include "app/export/csv_writer.h"
#include "app/export/gtnp_writer.h"
#include "app/output/csv_fields.h"

namespace depthseries {

std::string history_text(const char* utc_time, const std::string& command) {
  return std::string(utc_time) + ": " + command;
}

std::string profile_header_text(const ProfileHeader& header) {
  std::string text;
  // Null lines are skipped, and blanks are trimmed at both ends, so "  Site A  " gives "Site A".
  for (const char* line : {header.first_line, header.second_line}) {
    if (!line) continue;
    std::size_t a = 0, b = std::strlen(line);
    while (a < b && line[a] == ' ') ++a;
    while (b > a && line[b - 1] == ' ') --b;
    if (a == b) continue;
    if (!text.empty()) text += '\n';
    text.append(line + a, b - a);
  }
  return text;
}

OutputProblem ExportOutput::open() {
  if (OutputProblem p =
          file_.prepare(options_.to_stdout ? nullptr : options_.path, kExportUnit, commit_))
    return p;
  return file_.open();
}

OutputProblem ExportOutput::begin(const ProfileHeader&) {
  if (options_.format == ExportFormat::kCsv) return csv_.write_header();
  // GTN-P: room for the header line and for every row.
  line_.resize(24 + static_cast<std::size_t>(depth_count_) * kCsvRealMax);
  return csv_.write_record(line_.data(), gtnp_header(line_.data(), depths_, depth_count_));
}

OutputProblem ExportOutput::step(const Step& step) {
  if (options_.format == ExportFormat::kCsv) {
    // Depths the step does not bracket get no CSV record, unlike GTN-P, which writes -999 for
    // them.
    for (int k = 0; k < step.depth_count; ++k)
      if (step.found[k])
        if (OutputProblem p = csv_.write_sample(step.samples[k])) return p;
    return {};
  }
  return csv_.write_record(
      line_.data(), gtnp_row(line_.data(), step.top, step.samples, step.found, step.depth_count));
}

OutputProblem ExportOutput::end() { return file_.finish(); }

}  // namespace depthseries
