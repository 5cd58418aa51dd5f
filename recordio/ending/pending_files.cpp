#include "recordio/ending/pending_files.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "recordio/ending/termination.h"
#include "recordio/platform/platform.h"

namespace depthseries {

namespace {

// A slot's life: the owner takes it (kTaken), writes the name, announces the
// creation (kCreating), creates, and holds it (kLive) until it releases it.
// The failed end swaps every slot to kSwept and removes what it finds live;
// a creation it finds under way is the owner's to remove (kGone when done).
enum SlotState { kFree = 0, kTaken, kCreating, kLive, kSwept, kGone };

}  // namespace

int PendingFiles::reserve(const char* name) {
  std::size_t n = std::strlen(name);
  if (n >= kNameMax) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int free = kFree;
    if (!slots_[i].state.compare_exchange_strong(free, kTaken)) continue;
    std::memcpy(slots_[i].name, name, n + 1);
    int taken = kTaken;
    // Announced before the end flag is looked at: a failed end that begins
    // after the look finds the slot announced and waits for it.
    if (!slots_[i].state.compare_exchange_strong(taken, kCreating) || run_ending()) {
      slots_[i].state.store(kGone);
      return -1;
    }
    return i;
  }
  return -1;
}

bool PendingFiles::created(int slot, bool made) {
  int creating = kCreating;
  if (slots_[slot].state.compare_exchange_strong(creating, made ? kLive : kFree)) return true;
  // The failed end passed while the file was being made.
  if (made) (void)platform_remove(slots_[slot].name);
  slots_[slot].state.store(kGone);
  return false;
}

void PendingFiles::release(int slot) {
  int live = kLive;
  (void)slots_[slot].state.compare_exchange_strong(live, kFree);
}

void PendingFiles::remove_all() {
  for (Slot& s : slots_) {
    int was = s.state.exchange(kSwept);
    if (was == kLive) (void)platform_remove(s.name);
    if (was != kCreating) continue;
    // The owner is between announcing and making the file: it sees the sweep
    // and removes what it made. A few seconds at most: a creation that hangs
    // must not keep the process from ending.
    for (int i = 0; i < 2000 && s.state.load() != kGone; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace depthseries
