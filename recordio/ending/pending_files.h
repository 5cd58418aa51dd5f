// The files being written under a temporary name, which every failed end of
// the run removes (a severe condition on any thread, a console event on the
// event thread). The object is owned by whoever writes such files and
// registered with the ending room for its lifetime. Removing them takes no
// lock and allocates nothing, so the event thread can do it while the main
// thread is in the middle of writing one.
#pragma once

#include <atomic>
#include <cstddef>

namespace depthseries {

class PendingFiles {
 public:
  static constexpr int kSlots = 64;
  static constexpr std::size_t kNameMax = 1200;

  PendingFiles() = default;
  PendingFiles(const PendingFiles&) = delete;
  PendingFiles& operator=(const PendingFiles&) = delete;

  // Takes a slot for a temporary name about to be created; from here a
  // failed end waits for the creation and has the file removed. -1: no slot
  // free, or the end of the run is under way (the caller makes nothing).
  [[nodiscard]] int reserve(const char* name);
  // After the creation (made: whether it succeeded). False when a failed end
  // began during it: the file is removed here and the caller makes nothing
  // more (it parks, the end goes on).
  [[nodiscard]] bool created(int slot, bool made);
  // The file is in place or removed by its owner: nothing left to remove.
  void release(int slot);
  // The failed end: removes every file created and not released.
  void remove_all();

 private:
  struct Slot {
    std::atomic<int> state{0};
    char name[kNameMax];
  };
  Slot slots_[kSlots];
};

}  // namespace depthseries
