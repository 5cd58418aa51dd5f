// Rewinding and closing channels, and closing them all at the end of a run.
#include <chrono>
#include <cstring>
#include <thread>

#include "recordio/channel/channel_table.h"
#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"

namespace depthseries {

namespace {

std::atomic<bool> close_all_started{false};
// Set once the closing of every channel has written and closed all it could.
std::atomic<bool> close_all_finished{false};

// A refused write of the gathered records or a refused close: the
// condition, and the platform's error.
struct CloseFailure {
  int condition;
  int error;
};

// Writes ch's gathered records, closes its stream (never a standard one) and
// drops it. The write comes first and the close happens whatever it gave.
CloseFailure close_and_drop(Channel* ch) {
  CloseFailure failure{0, 0};
  if (int error = write_gathered(ch)) failure = {kCondWriteError, error};
  if (!ch->standard_stream && ch->stream != kNoHandle) {
    int error = platform_close(ch->stream);
    if (error != 0 && failure.condition == 0) failure = {kCondCloseError, error};
  }
  drop_channel(ch);
  return failure;
}

// A statement on a disk file of our own ends in bounded time; the limit only
// keeps a stuck file system from holding the end of the run forever.
constexpr auto kStatementWaitLimit = std::chrono::seconds(5);
constexpr auto kStatementWaitStep = std::chrono::milliseconds(1);

// Waits for the statement holding slot's channel to release it. False when
// the channel stays held: a console or device statement (which may wait for
// the user forever), or the limit reached.
bool wait_for_release(int slot, Channel* ch) {
  auto deadline = std::chrono::steady_clock::now() + kStatementWaitLimit;
  while (ch->held.load(std::memory_order_seq_cst)) {
    if (!channel_slot_bounded[slot].load(std::memory_order_seq_cst)) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kStatementWaitStep);
  }
  return true;
}

}  // namespace

void rewind_channel(int unit) {
  int slot = find_channel_slot(unit);
  if (slot < 0) return;
  Channel* ch = &channel_slots[slot];
  if (hold_channel(ch)) raise_severe(kCondRecursiveIo, unit, ch->name, 0);
  // Records gathered before the rewind belong where the file was.
  if (int error = write_gathered(ch)) {
    ch->last_error = error;
    fail_statement(ch, kCondWriteError);
  }
  ch->ahead_start = ch->ahead_end = 0;
  ch->eof_pending = false;
  // The console streams have no position to return to.
  if (std::strcmp(ch->name, kNameConsoleInput) == 0 ||
      std::strcmp(ch->name, kNameConsoleOutput) == 0) {
    ch->last_error = 0;
    fail_statement(ch, kCondRewindError);
  }
  if (int error = platform_seek_start(ch->stream)) {
    ch->last_error = error;
    fail_statement(ch, kCondRewindError);
  }
  ch->truncate_pending = true;
  release_channel(ch);
}

void close_channel(int unit) {
  int slot = find_channel_slot(unit);
  if (slot < 0) return;
  Channel* ch = &channel_slots[slot];
  if (hold_channel(ch)) raise_severe(kCondRecursiveIo, unit, ch->name, 0);
  ChannelName name = channel_name(ch);
  CloseFailure failure = close_and_drop(ch);
  if (failure.condition != 0) raise_severe(failure.condition, unit, name.text, failure.error);
}

namespace {

// The closing of every end. Once per run: a later end (a condition raised
// while closing, or an event during another end) goes straight to its own
// exit status.
//
// Why the hand-over is race-free: the closer stores channels_ending and then
// loads each channel's held; a statement stores held and then loads
// channels_ending (hold_channel), all seq_cst, so one of them sees the other.
// A statement that sees the end parks and gives its hold back; a channel the
// closer sees free had its statement's writes published by the release store
// of release_channel, and no statement can take it again. A channel the
// closer sees held is either passed over or, when waiting, waited for: its
// statement runs to its end (a record written is also cut where it must be),
// and the next statement of the main thread parks.
// An end that finds the closing under way on the other thread waits for it:
// the closing writes gathered records, and an exit during such a write would
// cut it short.
void wait_for_closing() {
  auto deadline = std::chrono::steady_clock::now() + 2 * kStatementWaitLimit;
  while (!close_all_finished.load(std::memory_order_seq_cst) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kStatementWaitStep);
  }
}

bool close_all(bool wait_for_statements) {
  if (close_all_started.exchange(true, std::memory_order_seq_cst)) {
    wait_for_closing();
    return false;
  }
  channels_ending.store(true, std::memory_order_seq_cst);
  // A failure is reported once every other channel has written its gathered
  // records and is closed: one file's fault loses nothing of another's.
  CloseFailure first{0, 0};
  int first_unit = 0;
  ChannelName first_name{};
  for (int i = 0; i < kChannelSlots; ++i) {
    int unit = channel_slot_unit[i].load(std::memory_order_seq_cst);
    if (unit == kUnitFree) continue;
    Channel* ch = &channel_slots[i];
    if (ch->held.load(std::memory_order_seq_cst)) {
      if (!wait_for_statements || !wait_for_release(i, ch)) continue;
      // The statement may have been a CLOSE that dropped the channel.
      if (channel_slot_unit[i].load(std::memory_order_seq_cst) != unit) continue;
    }
    ChannelName name = channel_name(ch);
    CloseFailure failure = close_and_drop(ch);
    if (failure.condition != 0 && first.condition == 0) {
      first = failure;
      first_unit = unit;
      first_name = name;
    }
  }
  close_all_finished.store(true, std::memory_order_seq_cst);
  if (first.condition != 0) raise_severe(first.condition, first_unit, first_name.text, first.error);
  return true;
}

}  // namespace

bool close_all_channels() {
  // Every statement runs on the calling thread: a channel still held belongs
  // to a statement that will not end, and is passed over.
  return close_all(false);
}

bool close_all_channels_after_statements() { return close_all(true); }

bool close_channels_at_end(bool wait_for_statements) { return close_all(wait_for_statements); }

}  // namespace depthseries
