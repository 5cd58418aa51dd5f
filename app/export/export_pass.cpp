#include "app/export/export_pass.h"

#include <cstring>

#include "app/export/csv_writer.h"
#include "app/export/gtnp_writer.h"
#include "app/output/csv_fields.h"
#include "profile/depth_search.h"

namespace depthseries {

namespace {

bool shell_plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("_-+=.,/:@%", c) != nullptr;
}

}  // namespace

std::size_t format_history(char* out, std::size_t cap, int argc, char** argv,
                           const char* utc_time) {
  std::size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 < cap) out[n++] = c;
  };
  for (const char* p = utc_time; *p; ++p) put(*p);
  put(':');
  for (int i = 0; i < argc; ++i) {
    put(' ');
    const char* a = argv[i];
    bool plain = *a != '\0';
    for (const char* p = a; *p; ++p) plain = plain && shell_plain(*p);
    if (plain) {
      for (const char* p = a; *p; ++p) put(*p);
      continue;
    }
    put('\'');
    for (const char* p = a; *p; ++p) {
      if (*p == '\'') {
        for (const char* q = "'\\''"; *q; ++q) put(*q);
      } else {
        put(*p);
      }
    }
    put('\'');
  }
  if (cap > 0) out[n] = '\0';
  return n;
}

OutputProblem ExportOutput::open() {
  return csv_.open(options_.to_stdout ? nullptr : options_.path, kExportUnit);
}

OutputProblem ExportOutput::begin(const ProfileHeader&) {
  if (options_.format == ExportFormat::kCsv) return csv_.write_header();
  if (options_.format == ExportFormat::kGtnp) {
    static char line[16 + kTargetDepthsMax * kCsvRealMax];
    return csv_.write_record(line, gtnp_header(line, depths_, depth_count_));
  }
  return {};
}

OutputProblem ExportOutput::step(const Step& step) {
  if (options_.format == ExportFormat::kCsv) {
    for (int k = 0; k < step.depth_count; ++k)
      if (step.found[k])
        if (OutputProblem p = csv_.write_sample(step.samples[k])) return p;
    return {};
  }
  if (options_.format == ExportFormat::kGtnp) {
    static char line[24 + kTargetDepthsMax * 16];
    return csv_.write_record(line,
                             gtnp_row(line, step.top, step.samples, step.found, step.depth_count));
  }
  return {};
}

OutputProblem ExportOutput::end() { return csv_.close(); }

}  // namespace depthseries
