#include "app/export/csv_writer.h"

#include <cstring>

#include "app/export/csv_fields.h"
#include "app/export/pending_file.h"
#include "recordio/channel/open_refusal.h"
#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"
#include "recordio/platform/platform.h"

namespace depthseries {

namespace {

// Records are gathered and handed on in large writes: one system call per
// record would cost more than making the record.
constexpr std::size_t kBufferSize = 1 << 16;
// Longest record: time, eight fields, a quoted soil class and flag.
constexpr std::size_t kRecordMax = kCsvTimeMax + 6 * kCsvRealMax + 16;

char buffer[kBufferSize];
std::size_t used;
PlatformHandle stream = kNoHandle;
bool standard_output;
bool renamed_at_close;
int diagnostic_unit;
char shown_name[kPendingNameMax];

void flush() {
  if (used == 0) return;
  if (int error = platform_write(stream, buffer, used)) {
    if (standard_output)
      raise_severe(kCondWriteError, kUnitConsoleOutput, kNameConsoleOutput, error);
    raise_severe(kCondWriteError, diagnostic_unit, shown_name, error);
  }
  used = 0;
}

void put(const char* text, std::size_t n) {
  std::memcpy(buffer + used, text, n);
  used += n;
}

void put_real(double v) { used += format_shortest_real(buffer + used, v); }

}  // namespace

void csv_open(const char* path, int unit) {
  used = 0;
  diagnostic_unit = unit;
  standard_output = path == nullptr;
  renamed_at_close = false;
  if (standard_output) {
    stream = platform_std_stream(StdStream::kOutput);
    return;
  }
  char target[kPendingNameMax];
  renamed_at_close = pending_file_begin(path, unit, target) == PendingTarget::kTemporary;
  std::strncpy(shown_name, path, sizeof shown_name - 1);
  bool read_only = false;
  OpenOutcome outcome = platform_open(target, true, &stream, &read_only, OpenUse::kOutput);
  OpenRefusal r = open_refusal(outcome);
  if (r.condition != 0) raise_open_refusal(r.condition, unit, shown_name, r.error, outcome.error);
  if (read_only) raise_severe(kCondWriteReadonly, unit, shown_name, 0);
  if (renamed_at_close) {
    pending_file_hold(stream);
    // A fresh name, but an old file of that name would show past our end.
    if (int error = platform_truncate_here(stream))
      raise_severe(kCondWriteError, unit, shown_name, error);
  }
}

void csv_write_header() {
  put(kCsvHeader, sizeof kCsvHeader - 1);
  put("\n", 1);
}

void csv_write_sample(const DepthSample& s) {
  if (kBufferSize - used < kRecordMax) flush();
  used += format_iso_time(buffer + used, s.year, s.day_of_year, s.hour, s.minute);
  put(",", 1);
  put_real(s.depth);
  put(",", 1);
  used += format_csv_text(buffer + used, s.uscs, sizeof s.uscs);
  put(",", 1);
  put_real(s.grtemp);
  put(",", 1);
  put_real(s.water);
  put(",", 1);
  put_real(s.ice);
  put(",", 1);
  put_real(s.water_ice);
  put(",", 1);
  put_real(s.vapour);
  put(",", 1);
  used += format_csv_text(buffer + used, &s.ft_flag, 1);
  put("\n", 1);
}

void csv_write_record(const char* text, std::size_t n) {
  while (n > 0) {
    if (used == kBufferSize) flush();
    std::size_t part = n < kBufferSize - used ? n : kBufferSize - used;
    put(text, part);
    text += part;
    n -= part;
  }
}

void csv_close() {
  flush();
  if (standard_output) return;
  pending_file_hold(kNoHandle);
  if (int error = platform_close(stream))
    raise_severe(kCondCloseError, diagnostic_unit, shown_name, error);
  stream = kNoHandle;
  if (renamed_at_close) pending_file_commit(diagnostic_unit);
}

}  // namespace depthseries
