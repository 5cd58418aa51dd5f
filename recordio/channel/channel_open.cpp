// Connecting a unit to a named file or device.
#include <cstring>

#include "recordio/channel/channel_table.h"
#include "recordio/channel/open_refusal.h"
#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"

namespace depthseries {

namespace {

// kStdin, kStdout, kStderr and kCon take the process's standard streams and open nothing;
// kPlatform names are opened as files through platform_device_path.
enum class DeviceKind { kStdin, kStdout, kStderr, kCon, kPlatform };

// name is what the user writes and channel_name is what the channel is called, so AUX and LINE
// both connect as COM1.
struct DeviceName {
  const char* name;
  bool with_extension;  // also recognised as name.ext
  const char* channel_name;
  DeviceKind kind;
};

// device_of takes the first entry that matches, comparing without regard to case.
constexpr DeviceName kDeviceNames[] = {
    {"CONIN$", false, "CONIN$", DeviceKind::kStdin},
    {"CONOUT$", false, "CONOUT$", DeviceKind::kStdout},
    {"CON", true, "CON", DeviceKind::kCon},
    {"ERR", false, "ERR", DeviceKind::kStderr},
    {"USER", false, "USER", DeviceKind::kStdout},
    {"PRN", true, "PRN", DeviceKind::kPlatform},
    {"NUL", true, "NUL", DeviceKind::kPlatform},
    {"COM2", true, "COM2", DeviceKind::kPlatform},
    {"COM3", true, "COM3", DeviceKind::kPlatform},
    {"COM4", true, "COM4", DeviceKind::kPlatform},
    {"COM1", true, "COM1", DeviceKind::kPlatform},
    {"AUX", true, "COM1", DeviceKind::kPlatform},
    {"LINE", false, "COM1", DeviceKind::kPlatform},
    {"LPT1", false, "LPT1", DeviceKind::kPlatform},
    {"LPT2", false, "LPT2", DeviceKind::kPlatform},
    {"LPT3", false, "LPT3", DeviceKind::kPlatform},
    {"LPT4", false, "LPT4", DeviceKind::kPlatform},
};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True only when the first n characters of a equal all of b. With a = "con", n = 3 matches "CON",
// but n = 2 fails because b[2] is 'N', not the terminator.
bool same_ignoring_case(const char* a, std::size_t n, const char* b) {
  std::size_t i = 0;
  for (; i < n && b[i] != '\0'; ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return i == n && b[i] == '\0';
}

// With "NUL.txt" (n = 7), the last '.' sits at index 3 with text after it, so stem = 3 and "NUL"
// matches through its extension when the platform allows it. With "NUL." the dot ends the name,
// stem stays 7, and only the whole name is compared.
const DeviceName* device_of(const char* name, std::size_t n) {
  // The part before a last "." that has something after it.
  std::size_t stem = n;
  for (std::size_t i = n; i > 0; --i) {
    if (name[i - 1] == '.') {
      if (i < n) stem = i - 1;
      break;
    }
  }
  for (const DeviceName& d : kDeviceNames) {
    if (same_ignoring_case(name, n, d.name)) return &d;
    if (stem < n && d.with_extension && same_ignoring_case(name, stem, d.name) &&
        platform_device_takes_extension(d.name)) {
      return &d;
    }
  }
  return nullptr;
}

// At most the first 256 characters, without leading blanks and without
// trailing blanks and NULs.
std::size_t trim_name(const char* name, std::size_t length, char* out) {
  // out needs kChannelNameMax + 1 bytes. For "  a.dat  " (length 9): first = 2 and n drops to 7,
  // so five bytes "a.dat" are copied.
  std::size_t n = length < kChannelNameMax ? length : kChannelNameMax;
  std::size_t first = 0;
  while (first < n && name[first] == ' ') ++first;
  while (n > first && (name[n - 1] == ' ' || name[n - 1] == '\0')) --n;
  std::memcpy(out, name + first, n - first);
  out[n - first] = '\0';
  return n - first;
}

// The unit and name are copied first because drop_channel resets every field, including both of
// them.
[[noreturn]] void refuse(Channel* ch, int condition, int error, int system_error = 0) {
  int unit = ch->unit;
  ChannelName name = channel_name(ch);
  drop_channel(ch);
  raise_open_refusal(condition, unit, name.text, error, system_error);
}

}  // namespace

void open_channel(int unit, const char* name, std::size_t length, const char* status, OpenUse use) {
  char trimmed[kChannelNameMax + 1];
  std::size_t n = trim_name(name, length, trimmed);
  bool create = false;
  // A bad status is refused before the unit's present connection is closed.
  if (same_ignoring_case(status, std::strlen(status), "unknown")) {
    create = true;
  } else if (!same_ignoring_case(status, std::strlen(status), "old")) {
    raise_severe(kCondFileNameError, unit, trimmed, 0);
  }

  // A new connection replaces one the unit still has.
  close_channel(unit);
  Channel* ch = claim_channel(unit);
  if (ch == nullptr) raise_severe(kCondOpenFailure, unit, trimmed, 0);

  // An empty name skips the device lookup and is refused below as not found.
  const DeviceName* device = n > 0 ? device_of(trimmed, n) : nullptr;
  PlatformHandle in = platform_std_stream(StdStream::kInput);
  PlatformHandle out = platform_std_stream(StdStream::kOutput);
  if (device != nullptr && device->kind != DeviceKind::kPlatform) {
    PlatformHandle read_stream = device->kind == DeviceKind::kStderr
                                     ? platform_std_stream(StdStream::kError)
                                 : device->kind == DeviceKind::kStdout ? out
                                                                       : in;
    // CON reads standard input and writes standard output; the other standard devices use one
    // stream for both directions.
    PlatformHandle write_stream = device->kind == DeviceKind::kCon ? out : read_stream;
    if (!connect_streams(ch, device->channel_name, read_stream, write_stream, true)) {
      refuse(ch, kCondOpenFailure, 0);
    }
    release_channel(ch);
    return;
  }

  const char* path = trimmed;
  if (device != nullptr) {
    // The channel takes the device's own name, not the path it is opened by.
    path = platform_device_path(device->channel_name);
    std::strcpy(ch->name, device->channel_name);
  } else {
    char absolute[kChannelNameMax + 1];
    // The absolute path is used when the platform can form it in the buffer; otherwise the trimmed
    // name stays as given.
    bool fits = n > 0 && platform_absolute_path(trimmed, absolute, sizeof absolute) > 0;
    std::strcpy(ch->name, fits ? absolute : trimmed);
  }
  if (n == 0) refuse(ch, kCondFileNotFound, 0);

  PlatformHandle h = kNoHandle;
  bool read_only = false;
  // A device is never created: a missing one is no such device.
  OpenOutcome outcome = platform_open(path, create && device == nullptr, &h, &read_only, use);
  OpenRefusal r = open_refusal(outcome);
  // A missing device is reported as no such device rather than as a missing file.
  if (r.condition == kCondFileNotFound && device != nullptr) r.condition = kCondNoSuchDevice;
  if (r.condition != kCondOk) refuse(ch, r.condition, r.error, outcome.error);

  // connect_streams writes ch->name from its argument, so the name is passed as a separate copy,
  // not the field itself.
  char channel_name[kChannelNameMax + 1];
  std::memcpy(channel_name, ch->name, sizeof channel_name);
  if (!connect_streams(ch, channel_name, h, h, false)) {
    // connect_streams fails before it stores the handle, and drop_channel closes no stream, so the
    // handle is closed here.
    platform_close(h);
    refuse(ch, kCondOpenFailure, 0);
  }
  ch->read_only = read_only;
  release_channel(ch);
}

}  // namespace depthseries
