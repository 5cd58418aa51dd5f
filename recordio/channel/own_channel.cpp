// Channels owned by their caller, outside the unit table: a reader per caller,
// on any thread, that never meets another caller's units.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "recordio/channel/channel_table.h"
#include "recordio/channel/open_refusal.h"
#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"

namespace depthseries {

namespace {

// Frees the buffers and any decoder but not the stream handle, which callers close first when one
// is open.
void free_own(Channel* ch) {
  std::free(ch->buffer);
  std::free(ch->record);
  std::free(ch->gather);
  decompress_close(ch->inflate);
  delete ch;
}

}  // namespace

// Compares the address with the bounds of channel_slots; a channel made by open_own_channel lies
// on the heap, outside that range.
bool channel_in_table(const Channel* ch) {
  auto at = reinterpret_cast<std::uintptr_t>(ch);
  auto first = reinterpret_cast<std::uintptr_t>(channel_slots);
  return at >= first && at < first + sizeof channel_slots;
}

// Never returns nullptr: each failure frees the channel and raises. The name is the absolute path
// when that fits, else the given path cut to kChannelNameMax.
Channel* open_own_channel(int unit, const char* path) {
  Channel* ch = new (std::nothrow) Channel{};
  if (ch == nullptr) raise_severe(kCondOpenFailure, unit, path, 0);
  ch->unit = unit;
  ch->stream = kNoHandle;
  ch->write_stream = kNoHandle;
  // Named as the unit table names a file: by its absolute path.
  std::size_t n = std::strlen(path);
  bool fits =
      n > 0 && n <= kChannelNameMax && platform_absolute_path(path, ch->name, sizeof ch->name) > 0;
  if (!fits) {
    if (n > kChannelNameMax) n = kChannelNameMax;
    std::memcpy(ch->name, path, n);
    ch->name[n] = '\0';
  }
  ChannelName name = channel_name(ch);
  // An empty path is refused as not found only after the name is built, so the diagnostic has a
  // name to show.
  if (n == 0) {
    free_own(ch);
    raise_open_refusal(kCondFileNotFound, unit, name.text, 0, 0);
  }
  PlatformHandle h = kNoHandle;
  bool read_only = false;
  OpenOutcome outcome = platform_open(path, false, &h, &read_only, OpenUse::kSharedInput);
  OpenRefusal r = open_refusal(outcome);
  if (r.condition != kCondOk) {
    free_own(ch);
    raise_open_refusal(r.condition, unit, name.text, r.error, outcome.error);
  }
  // Both stream and write_stream get the one handle.
  if (!connect_streams(ch, name.text, h, h, false)) {
    platform_close(h);
    free_own(ch);
    raise_open_refusal(kCondOpenFailure, unit, name.text, 0, 0);
  }
  ch->read_only = read_only;
  return ch;
}

// A second statement while the first still holds the channel raises recursive I/O.
Channel* begin_own_statement(Channel* ch) {
  if (ch->held.exchange(true, std::memory_order_acquire))
    raise_severe(kCondRecursiveIo, ch->unit, ch->name, 0);
  return ch;
}

void close_own_channel(Channel* ch) {
  if (ch == nullptr) return;
  if (ch->stream != kNoHandle) platform_close(ch->stream);
  free_own(ch);
}

// The offset of the next byte the caller will see: the system position minus the bytes read ahead,
// so 4096 with 100 ahead gives 3996. A decompressing channel gives -1, since its system position
// counts compressed bytes.
long long own_channel_offset(const Channel* ch) {
  if (ch->inflate != nullptr) return -1;
  long long system = platform_position(ch->stream);
  if (system < 0) return -1;
  return system - static_cast<long long>(ch->ahead_end - ch->ahead_start);
}

}  // namespace depthseries
