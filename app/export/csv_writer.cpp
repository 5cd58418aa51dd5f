#include "app/export/csv_writer.h"

#include <cstring>

#include "app/output/csv_fields.h"

namespace depthseries {

namespace {

// Longest record: time, eight fields, a quoted soil class and flag.
constexpr std::size_t kRecordMax = kCsvTimeMax + 6 * kCsvRealMax + 16;

// Records are made in the file's buffer and handed on in large writes: one
// system call per record would cost more than making the record.
struct RecordText {
  char* p;
  void put(const char* text, std::size_t n) {
    std::memcpy(p, text, n);
    p += n;
  }
  void comma() { *p++ = ','; }
  void real(double v) { p += format_shortest_real(p, v); }
};

}  // namespace

OutputProblem CsvWriter::write_header() {
  if (OutputProblem p = file_.write(kCsvHeader, sizeof kCsvHeader - 1)) return p;
  return file_.write("\n", 1);
}

OutputProblem CsvWriter::write_sample(const DepthSample& s) {
  if (OutputProblem p = file_.make_room(kRecordMax)) return p;
  RecordText r{file_.tail()};
  r.p += format_iso_time(r.p, s.year, s.day_of_year, s.hour, s.minute);
  r.comma();
  r.real(s.depth);
  r.comma();
  r.p += format_csv_text(r.p, s.uscs, sizeof s.uscs);
  r.comma();
  r.real(s.grtemp);
  r.comma();
  r.real(s.water);
  r.comma();
  r.real(s.ice);
  r.comma();
  r.real(s.water_ice);
  r.comma();
  r.real(s.vapour);
  r.comma();
  r.p += format_csv_text(r.p, &s.ft_flag, 1);
  *r.p++ = '\n';
  file_.advance(static_cast<std::size_t>(r.p - file_.tail()));
  return {};
}

}  // namespace depthseries
