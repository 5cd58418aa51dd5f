// The channel table and the holding of channels by statements; shared by the
// channel operations (not by their users, who see channel.h).
#pragma once

#include <atomic>
#include <climits>

#include "recordio/channel/channel.h"
#include "recordio/channel/channel_state.h"

namespace depthseries {

// Room for the profile file, a thousand depth series files and the other
// outputs of one scripted run.
constexpr int kChannelSlots = 1040;
constexpr int kUnitFree = INT_MIN;
constexpr std::size_t kRecordAreaInitial = 256;

extern Channel channel_slots[kChannelSlots];
// The unit of each slot (kUnitFree for an unused one). Lookups read only this,
// so a lookup never races with the closing at the end of a run.
extern std::atomic<int> channel_slot_unit[kChannelSlots];
// Set once the end of the run starts closing channels.
extern std::atomic<bool> channels_ending;

// Slot index of a connected unit, or -1.
int find_channel_slot(int unit);

// Whether a statement on the slot's channel ends in bounded time: set at
// connection for a disk file of our own. The closing after a console event
// waits for such a statement to end; a console read may wait for the user
// forever and is passed over.
extern std::atomic<bool> channel_slot_bounded[kChannelSlots];

// A statement that found the end of the run under way: gives back the hold it
// took (a closer may be waiting for it) and waits for the process to end.
[[noreturn]] void park_statement(Channel* ch, bool was_held);

// Holds ch for the calling statement; true if it was already held.
//
// The end of a run (possibly on the event thread) sets channels_ending and
// then looks at each channel's held; a statement sets held and then looks at
// channels_ending. All four are seq_cst, so at least one side sees the
// other's store: either the closer finds the channel held (and passes over it
// or waits for its release), or the statement sees the end under way and
// parks here, never touching a channel that may be closed.
inline bool hold_channel(Channel* ch) {
  bool was_held = ch->held.exchange(true, std::memory_order_seq_cst);
  if (channels_ending.load(std::memory_order_seq_cst)) park_statement(ch, was_held);
  return was_held;
}

inline void release_channel(Channel* ch) {
  ch->hold_line_end = false;
  // Release is enough here: it publishes the statement's last writes to a
  // closer that sees the channel free; one that still sees it held waits or
  // passes over it.
  ch->held.store(false, std::memory_order_release);
}

// Takes a free slot for unit and holds it (fields reset, not connected).
// nullptr when the table is full.
Channel* claim_channel(int unit);

// Gives ch its buffers and the settings of a connection to stream(s).
// false when memory is short.
bool connect_streams(Channel* ch, const char* name, PlatformHandle stream,
                     PlatformHandle write_stream, bool standard_stream);

// The closing of every channel at an end of the run (the closer registered
// with the termination layer at the first connection).
bool close_channels_at_end(bool wait_for_statements);

// Puts n bytes of whole records out: into the gathered ones when ch gathers
// (writing those first when the new ones do not fit), else in one write.
// 0 or the platform error.
int put_records(Channel* ch, const char* bytes, std::size_t n);

// Cuts the file back by `written` bytes from its position: the part of a
// refused write that reached the file.
void cut_partial_record(Channel* ch, std::size_t written);
// Writes the gathered records in one write and empties them; 0 or the
// platform error (the gathered records are dropped either way).
int write_gathered(Channel* ch);

// Whether ch is a slot of the table (not a channel of its caller's own).
bool channel_in_table(const Channel* ch);

// Frees ch's buffers, empties its slot and releases it.
void drop_channel(Channel* ch);

}  // namespace depthseries
