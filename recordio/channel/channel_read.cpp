// Reading one record (line) from a channel.
#include <cstdlib>
#include <cstring>

#include "recordio/channel/channel_table.h"
#include "recordio/common/conditions.h"

namespace depthseries {

namespace {

// Standard input redirected from a disk file is read in small pieces and the
// position moved back past the line end, so that the process never consumes
// input beyond the line it returns (a program run after us sees the rest).
constexpr std::size_t kRedirectedReadSize = 256;

// A disk file connected by name is read in large pieces: past 256 KiB fewer
// system calls save no more than the copying costs. The buffer is widened at
// the first refill, so a unit that is only written never holds it.
std::size_t disk_buffer = kChannelDiskBuffer;

// Where widening fails the buffer stays as it was: only the read size suffers.
void widen_for_disk_reads(Channel* ch) {
  if (ch->kind != StreamKind::kDisk || ch->redirected_stdin || ch->capacity >= disk_buffer) return;
  char* wide = static_cast<char*>(std::realloc(ch->buffer, disk_buffer));
  if (wide == nullptr) return;
  ch->buffer = wide;
  ch->capacity = disk_buffer;
}

bool grow_buffer(Channel* ch) {
  if (ch->capacity >= kChannelBufferMax) return false;
  std::size_t doubled = ch->capacity * 2;
  char* grown = static_cast<char*>(std::realloc(ch->buffer, doubled));
  if (grown == nullptr) return false;
  ch->buffer = grown;
  ch->capacity = doubled;
  return true;
}

// A short read without a line end ends the line only on an interactive
// console read directly (one typed line per read). Anywhere else a short read
// says only that fewer bytes came this time: a decompressor stops at the end
// of its input piece, a pipe or device delivers part of a line, and even a
// disk file may; it is read on until a line end or a read of nothing.
bool short_read_ends_line(const Channel* ch) {
  return ch->kind == StreamKind::kConsole && ch->inflate == nullptr;
}

int deliver(const char* start, std::size_t length, const char** text, std::size_t* out_length) {
  if (length > 0 && start[length - 1] == '\r') --length;
  if (length == 1 && start[0] == '\x1A') return kStatusEof;
  *text = start;
  *out_length = length;
  return kStatusOk;
}

}  // namespace

void set_channel_disk_buffer(std::size_t bytes) {
  disk_buffer = bytes < kChannelBufferInitial ? kChannelBufferInitial : bytes;
}

int read_record(Channel* ch, const char** text, std::size_t* length) {
  if (ch->eof_pending) {
    ch->eof_pending = false;
    return kStatusEof;
  }
  char* buf = ch->buffer;
  std::size_t start = ch->ahead_start;
  std::size_t end = ch->ahead_end;
  const char* lf = static_cast<const char*>(std::memchr(buf + start, '\n', end - start));
  if (lf == nullptr) {
    widen_for_disk_reads(ch);
    buf = ch->buffer;
    // The read-ahead (a line's beginning, no line end) moves to the front.
    if (start > 0) {
      std::memmove(buf, buf + start, end - start);
      end -= start;
      start = 0;
      ch->ahead_start = 0;
      ch->ahead_end = end;
    }
    for (;;) {
      if (end == ch->capacity) {
        if (!grow_buffer(ch)) return kCondRecordTooLong;
        buf = ch->buffer;
      }
      std::size_t free_space = ch->capacity - end;
      std::size_t ask = free_space;
      if (ch->redirected_stdin) {
        ask = ch->kind == StreamKind::kDisk
                  ? (free_space < kRedirectedReadSize ? free_space : kRedirectedReadSize)
                  : 1;
      }
      int error = 0;
      long got = ch->inflate != nullptr ? decompress_read(ch->inflate, buf + end, ask, &error)
                                        : platform_read(ch->stream, buf + end, ask, &error);
      if (got < 0) {
        ch->last_error = error;
        return kCondReadError;
      }
      if (got == 0) {
        if (end == start) return kStatusEof;
        // The last line has no line end: it is a record, the end comes next.
        ch->ahead_start = ch->ahead_end = 0;
        ch->eof_pending = true;
        return deliver(buf, end, text, length);
      }
      std::size_t fresh = end;
      end += static_cast<std::size_t>(got);
      ch->ahead_end = end;
      lf = static_cast<const char*>(std::memchr(buf + fresh, '\n', end - fresh));
      if (lf != nullptr) {
        if (ch->redirected_stdin && ch->kind == StreamKind::kDisk) {
          std::size_t past = end - static_cast<std::size_t>(lf - buf) - 1;
          if (past > 0) {
            if (int e = platform_seek_back(ch->stream, past)) {
              ch->last_error = e;
              return kCondReadError;
            }
            end -= past;
            ch->ahead_end = end;
          }
        }
        break;
      }
      if (static_cast<std::size_t>(got) < ask && short_read_ends_line(ch)) {
        ch->ahead_start = ch->ahead_end = 0;
        return deliver(buf, end, text, length);
      }
    }
  }
  std::size_t record_end = static_cast<std::size_t>(lf - buf);
  ch->ahead_start = record_end + 1;
  return deliver(buf + start, record_end - start, text, length);
}

int read_held_record(Channel* ch, const char** text, std::size_t* length) {
  // A plain load: the closer stores channels_ending before it looks at
  // held, and this hold was stored before, so one side sees the other.
  if (channels_ending.load(std::memory_order_seq_cst)) park_statement(ch, false);
  return read_record(ch, text, length);
}

// A record with its line end leaves the read-ahead past that line end; the
// ones without leave it empty, at the start of the buffer.
bool record_without_line_end(const Channel* ch) { return ch->ahead_start == 0; }

}  // namespace depthseries
