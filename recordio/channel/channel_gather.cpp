// Gathered records: a unit's whole records kept in memory and written in
// large pieces, so that a file of many short records costs few system calls.
#include <cstdlib>
#include <cstring>

#include "recordio/channel/channel_table.h"

namespace depthseries {

namespace {

// A few hundred records of a depth series a write; sixty-four units of it
// stay well inside the memory a run may take.
constexpr std::size_t kGatherBytes = std::size_t{32} << 10;

}  // namespace

void gather_records(int unit) {
  Channel* ch = begin_statement(unit);
  // Only a file of our own: its statements end in bounded time, so every
  // end of the run can wait for them and write the gathered records out.
  if (ch->gather == nullptr && ch->kind == StreamKind::kDisk && !ch->standard_stream) {
    ch->gather = static_cast<char*>(std::malloc(kGatherBytes));
    ch->gather_length = 0;
  }
  end_statement(ch);
}

namespace {

// One record, written whole or cut back to where it began.
int write_one_record(Channel* ch, const char* bytes, std::size_t n) {
  std::size_t written = 0;
  int error = platform_write(ch->write_stream, bytes, n, &written);
  if (error != 0 && written > 0) cut_partial_record(ch, written);
  return error;
}

}  // namespace

int write_gathered(Channel* ch) {
  if (ch->gather == nullptr || ch->gather_length == 0) return 0;
  std::size_t n = ch->gather_length;
  ch->gather_length = 0;
  std::size_t written = 0;
  int error = platform_write(ch->write_stream, ch->gather, n, &written);
  if (error != 0 && written > 0) {
    // The records that reached the file whole stay; the torn one goes.
    std::size_t whole = written;
    while (whole > 0 && ch->gather[whole - 1] != '\n') --whole;
    if (whole < written) cut_partial_record(ch, written - whole);
  }
  return error;
}

int put_records(Channel* ch, const char* bytes, std::size_t n) {
  if (ch->gather == nullptr) return write_one_record(ch, bytes, n);
  if (ch->gather_length + n > kGatherBytes) {
    if (int error = write_gathered(ch)) return error;
    if (n > kGatherBytes) return write_one_record(ch, bytes, n);
  }
  std::memcpy(ch->gather + ch->gather_length, bytes, n);
  ch->gather_length += n;
  return 0;
}

}  // namespace depthseries
