// The output record area and writing one record to a channel.
#include <cstdlib>
#include <cstring>

#include "recordio/channel/channel_table.h"
#include "recordio/common/conditions.h"

namespace depthseries {

namespace {

// The area is blank beyond record_length at all times, so a column skipped by
// a layout reads as a blank.
bool grow_record_area(Channel* ch, std::size_t needed) {
  std::size_t capacity = ch->record_capacity;
  while (capacity < needed) {
    if (capacity > kChannelBufferMax) return false;
    capacity *= 2;
  }
  char* grown = static_cast<char*>(std::realloc(ch->record, capacity + 2));
  if (grown == nullptr) return false;
  std::memset(grown + ch->record_capacity, ' ', capacity - ch->record_capacity);
  ch->record = grown;
  ch->record_capacity = capacity;
  return true;
}

// What follows a record's put: its error, or the truncation a file opened
// to be rewritten still owes.
int after_put(Channel* ch, int error) {
  if (error != 0) {
    ch->last_error = error;
    return kCondWriteError;
  }
  if (ch->truncate_pending && ch->kind == StreamKind::kDisk && !ch->standard_stream) {
    ch->truncate_pending = false;
    if (int e = platform_truncate_here(ch->write_stream)) {
      ch->last_error = e;
      return kCondWriteError;
    }
  }
  return kCondOk;
}

}  // namespace

// A record is whole or absent: a write refused part way (a full disk, a
// file-size limit) is cut back to where the record began. Only a file of our
// own; where that fails too, the write error is what the user hears of.
void cut_partial_record(Channel* ch, std::size_t written) {
  if (ch->kind != StreamKind::kDisk || ch->standard_stream) return;
  if (platform_seek_back(ch->write_stream, written) == 0) {
    (void)platform_truncate_here(ch->write_stream);
  }
}

int record_put(Channel* ch, std::size_t column, const char* bytes, std::size_t n) {
  if (column == 0) column = 1;
  std::size_t last = column - 1 + n;
  if (last > ch->record_capacity && !grow_record_area(ch, last)) return kCondRecordOverflow;
  std::memcpy(ch->record + column - 1, bytes, n);
  if (last > ch->record_length) ch->record_length = last;
  return kCondOk;
}

int write_record(Channel* ch) {
  if (ch->read_only) return kCondWriteReadonly;
  std::size_t n = ch->record_length;
  if (!ch->hold_line_end) {
    // The area has two spare bytes past its capacity for the line end.
    ch->record[n++] = '\r';
    ch->record[n++] = '\n';
  }
  int error = put_records(ch, ch->record, n);
  std::memset(ch->record, ' ', n);
  ch->record_length = 0;
  ch->hold_line_end = false;
  return after_put(ch, error);
}

int write_whole_record(Channel* ch, const char* bytes, std::size_t n) {
  if (ch->read_only) return kCondWriteReadonly;
  // Every statement ends the records it begins, so a statement starts on a
  // blank area without a held line end; were it otherwise, the record joins
  // what the area holds, as record_put would have it.
  if (ch->record_length != 0 || ch->hold_line_end) {
    if (int c = record_put(ch, 1, bytes, n - 2)) return c;
    return write_record(ch);
  }
  return after_put(ch, put_records(ch, bytes, n));
}

}  // namespace depthseries
