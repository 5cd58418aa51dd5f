// Rewinding and closing channels, and closing them all at the end of a run.
#include <cstring>

#include "recordio/channel_table.h"
#include "recordio/conditions.h"
#include "recordio/termination.h"

namespace {

std::atomic<bool> close_all_started{false};

// Closes ch's stream (never a standard one) and drops it; 0 or the platform
// error of a refused close.
int close_and_drop(Channel* ch) {
  int error = 0;
  if (!ch->standard_stream && ch->stream != kNoHandle) error = platform_close(ch->stream);
  drop_channel(ch);
  return error;
}

[[noreturn]] void raise_for(int condition, int unit, const char* channel_name, int error) {
  char name[CHANNEL_NAME_MAX + 1];
  std::memcpy(name, channel_name, sizeof name);
  raise_severe(condition, unit, name, error);
}

}  // namespace

void rewind_channel(int unit) {
  int slot = find_channel_slot(unit);
  if (slot < 0) return;
  Channel* ch = &channel_slots[slot];
  if (hold_channel(ch)) raise_severe(COND_RECURSIVE_IO, unit, ch->name, 0);
  ch->ahead_start = ch->ahead_end = 0;
  ch->eof_pending = false;
  // The console streams have no position to return to.
  if (std::strcmp(ch->name, NAME_CONSOLE_INPUT) == 0 ||
      std::strcmp(ch->name, NAME_CONSOLE_OUTPUT) == 0) {
    ch->last_error = 0;
    fail_statement(ch, COND_REWIND_ERROR);
  }
  if (int error = platform_seek_start(ch->stream)) {
    ch->last_error = error;
    fail_statement(ch, COND_REWIND_ERROR);
  }
  ch->truncate_pending = true;
  release_channel(ch);
}

void close_channel(int unit) {
  int slot = find_channel_slot(unit);
  if (slot < 0) return;
  Channel* ch = &channel_slots[slot];
  if (hold_channel(ch)) raise_severe(COND_RECURSIVE_IO, unit, ch->name, 0);
  char name[CHANNEL_NAME_MAX + 1];
  std::memcpy(name, ch->name, sizeof name);
  if (int error = close_and_drop(ch)) raise_for(COND_CLOSE_ERROR, unit, name, error);
}

bool close_all_channels() {
  // Once per run: a later end (a condition raised while closing, or an event
  // during another end) goes straight to its own exit status.
  if (close_all_started.exchange(true, std::memory_order_seq_cst)) return false;
  // Statements that start from now on park (see hold_channel); the ones
  // under way keep their channels, which are passed over.
  channels_ending.store(true, std::memory_order_seq_cst);
  for (int i = 0; i < CHANNEL_SLOTS; ++i) {
    int unit = channel_slot_unit[i].load(std::memory_order_seq_cst);
    if (unit == UNIT_FREE) continue;
    Channel* ch = &channel_slots[i];
    if (ch->held.load(std::memory_order_seq_cst)) continue;
    char name[CHANNEL_NAME_MAX + 1];
    std::memcpy(name, ch->name, sizeof name);
    if (int error = close_and_drop(ch)) raise_for(COND_CLOSE_ERROR, unit, name, error);
  }
  return true;
}
