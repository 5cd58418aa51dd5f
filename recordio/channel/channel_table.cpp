// The channel table: lookup, preconnection, holding by statements, release.
#include "recordio/channel/channel_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"

namespace depthseries {

Channel channel_slots[kChannelSlots];
std::atomic<int> channel_slot_unit[kChannelSlots];
std::atomic<bool> channel_slot_bounded[kChannelSlots] = {};
std::atomic<bool> channels_ending{false};

namespace {

// Every slot free before main starts (the table is too long to spell out).
const bool slots_marked_free = [] {
  for (std::atomic<int>& unit : channel_slot_unit) unit.store(kUnitFree, std::memory_order_relaxed);
  return true;
}();

// One past the highest slot ever used: lookups scan no further.
std::atomic<int> slots_in_use{0};

void reset_fields(Channel* ch, int unit) {
  ch->unit = unit;
  ch->connected = false;
  ch->name[0] = '\0';
  ch->stream = kNoHandle;
  ch->write_stream = kNoHandle;
  ch->kind = StreamKind::kOther;
  ch->standard_stream = false;
  ch->redirected_stdin = false;
  ch->read_only = false;
  ch->truncate_pending = false;
  ch->hold_line_end = false;
  ch->eof_pending = false;
  ch->buffer = nullptr;
  ch->capacity = 0;
  ch->ahead_start = 0;
  ch->ahead_end = 0;
  ch->record = nullptr;
  ch->record_capacity = 0;
  ch->record_length = 0;
  ch->last_error = 0;
  ch->gather = nullptr;
  ch->gather_length = 0;
  ch->inflate = nullptr;
}

// Units 5 and 6 used before any connection take the console streams; so do
// console input and output at their first statement.
Channel* preconnect(int unit) {
  PlatformHandle stream;
  const char* name;
  if (unit == kUnitConsoleInput || unit == kUnitPreconnectedInput) {
    stream = platform_std_stream(StdStream::kInput);
    name = kNameConsoleInput;
  } else if (unit == kUnitConsoleOutput || unit == kUnitPreconnectedOutput) {
    stream = platform_std_stream(StdStream::kOutput);
    name = kNameConsoleOutput;
  } else {
    // No other unit has a file of its own without a connection.
    raise_severe(kCondFileNotFound, unit, "", 0);
  }
  Channel* ch = claim_channel(unit);
  if (ch == nullptr) raise_severe(kCondOpenFailure, unit, name, 0);
  if (!connect_streams(ch, name, stream, stream, true)) {
    drop_channel(ch);
    raise_severe(kCondOpenFailure, unit, name, 0);
  }
  return ch;
}

}  // namespace

int find_channel_slot(int unit) {
  int n = slots_in_use.load(std::memory_order_relaxed);
  for (int i = 0; i < n; ++i) {
    if (channel_slot_unit[i].load(std::memory_order_relaxed) == unit) return i;
  }
  return -1;
}

void park_statement(Channel* ch, bool was_held) {
  if (!was_held) ch->held.store(false, std::memory_order_seq_cst);
  park_until_exit();
}

Channel* claim_channel(int unit) {
  // Before any channel exists: an end of the run from now on closes them.
  register_channel_closer(close_channels_at_end);
  for (int i = 0; i < kChannelSlots; ++i) {
    if (channel_slot_unit[i].load(std::memory_order_relaxed) != kUnitFree) continue;
    Channel* ch = &channel_slots[i];
    hold_channel(ch);
    reset_fields(ch, unit);
    channel_slot_bounded[i].store(false, std::memory_order_seq_cst);
    // Published last: whoever finds the unit finds a held channel.
    channel_slot_unit[i].store(unit, std::memory_order_seq_cst);
    if (slots_in_use.load(std::memory_order_relaxed) <= i) {
      slots_in_use.store(i + 1, std::memory_order_relaxed);
    }
    return ch;
  }
  return nullptr;
}

bool connect_streams(Channel* ch, const char* name, PlatformHandle stream,
                     PlatformHandle write_stream, bool standard_stream) {
  std::size_t n = std::strlen(name);
  if (n > kChannelNameMax) n = kChannelNameMax;
  std::memcpy(ch->name, name, n);
  ch->name[n] = '\0';
  ch->buffer = static_cast<char*>(std::malloc(kChannelBufferInitial));
  // Two bytes beyond the area for the line end, so a record goes out in place.
  ch->record = static_cast<char*>(std::malloc(kRecordAreaInitial + 2));
  if (ch->buffer == nullptr || ch->record == nullptr) return false;
  ch->capacity = kChannelBufferInitial;
  ch->record_capacity = kRecordAreaInitial;
  std::memset(ch->record, ' ', kRecordAreaInitial);
  ch->stream = stream;
  ch->write_stream = write_stream;
  ch->standard_stream = standard_stream;
  ch->kind = platform_stream_kind(stream);
  ch->redirected_stdin =
      stream == platform_std_stream(StdStream::kInput) && ch->kind != StreamKind::kConsole;
  // Only a file of our own is cut; a standard stream never is.
  ch->truncate_pending = !standard_stream && ch->kind == StreamKind::kDisk;
  ch->connected = true;
  if (channel_in_table(ch))
    channel_slot_bounded[ch - channel_slots].store(
        !standard_stream && ch->kind == StreamKind::kDisk, std::memory_order_seq_cst);
  return true;
}

void drop_channel(Channel* ch) {
  std::free(ch->buffer);
  std::free(ch->record);
  std::free(ch->gather);
  decompress_close(ch->inflate);
  int slot = static_cast<int>(ch - channel_slots);
  reset_fields(ch, kUnitFree);
  channel_slot_bounded[slot].store(false, std::memory_order_seq_cst);
  channel_slot_unit[slot].store(kUnitFree, std::memory_order_seq_cst);
  release_channel(ch);
}

Channel* begin_statement(int unit) {
  int slot = find_channel_slot(unit);
  if (slot < 0) return preconnect(unit);
  Channel* ch = &channel_slots[slot];
  if (hold_channel(ch)) raise_severe(kCondRecursiveIo, unit, ch->name, 0);
  return ch;
}

Channel* begin_statement_at(int unit, int* slot) {
  // The slot is trusted only while it still holds the unit: a unit closed
  // and connected again may have moved.
  int s = *slot;
  if (s < 0 || s >= kChannelSlots || channel_slot_unit[s].load(std::memory_order_relaxed) != unit) {
    s = find_channel_slot(unit);
    if (s < 0) return preconnect(unit);
    *slot = s;
  }
  Channel* ch = &channel_slots[s];
  if (hold_channel(ch)) raise_severe(kCondRecursiveIo, unit, ch->name, 0);
  return ch;
}

void end_statement(Channel* ch) { release_channel(ch); }

void fail_statement(Channel* ch, int condition) {
  // The conditions of a refused platform call hand its error on.
  bool carries_error = condition == kCondRewindError || condition == kCondCloseError ||
                       condition == kCondOpenFailure || condition == kCondWriteError ||
                       condition == kCondReadError;
  int error = carries_error ? ch->last_error : 0;
  int unit = ch->unit;
  ChannelName name = channel_name(ch);
  if (condition == kCondReadError && ch->inflate != nullptr && error == 0) {
    // The compressed data themselves are wrong: the library's words.
    char note[kChannelNameMax + 200];
    std::snprintf(note, sizeof note, "%s: cannot decompress (%s: %s)", name.text,
                  compression_name(decompress_kind(ch->inflate)), decompress_problem(ch->inflate));
    release_channel(ch);
    raise_severe_with_note(condition, unit, name.text, note);
  }
  release_channel(ch);
  raise_severe(condition, unit, name.text, error);
}

ChannelName channel_name(const Channel* ch) {
  ChannelName name;
  std::memcpy(name.text, ch->name, sizeof name.text);
  return name;
}

void raise_on_unit(int unit, int condition, const char* note) {
  raise_on_channel(begin_statement(unit), condition, note);
}

void raise_on_channel(Channel* ch, int condition, const char* note) {
  int unit = ch->unit;
  ChannelName name = channel_name(ch);
  end_statement(ch);
  if (note != nullptr) raise_severe_with_note(condition, unit, name.text, note);
  raise_severe(condition, unit, name.text, 0);
}

}  // namespace depthseries
