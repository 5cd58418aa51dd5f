#include "app/export/pending_file.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"

namespace depthseries {

namespace {

char final_name[kPendingNameMax];
char temp_name[kPendingNameMax];
std::atomic<PlatformHandle> held{kNoHandle};

// Runs on a failed end, possibly on the event thread while the main thread
// still writes: the name goes, the process follows at once.
void remove_temporary() {
  PlatformHandle h = held.exchange(kNoHandle);
  if (h != kNoHandle) (void)platform_close(h);
  (void)std::remove(temp_name);
}

}  // namespace

PendingTarget pending_file_begin(const char* final_path, int unit, char* temp) {
  std::snprintf(final_name, sizeof final_name, "%s", final_path);
  std::error_code ec;
  auto status = std::filesystem::status(final_path, ec);
  if (std::filesystem::is_directory(status))
    raise_open_refusal(kCondPermissionDenied, unit, final_path, 0, 0);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    std::snprintf(temp, kPendingNameMax, "%s", final_path);
    return PendingTarget::kDirect;
  }
  // A name no other run picks at the same moment, and that does not end in
  // the final name's extension.
  std::random_device device;
  unsigned long long salt =
      (static_cast<unsigned long long>(device()) << 20) ^
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::snprintf(temp_name, sizeof temp_name, "%s.tmp%06llx", final_path, salt & 0xFFFFFFull);
  std::snprintf(temp, kPendingNameMax, "%s", temp_name);
  set_failed_end_cleanup(remove_temporary);
  return PendingTarget::kTemporary;
}

void pending_file_hold(PlatformHandle h) { held.store(h); }

void pending_file_commit(int unit) {
  std::error_code ec;
  std::filesystem::rename(temp_name, final_name, ec);
  if (ec) {
    char note[2 * kPendingNameMax + 300];
    std::snprintf(note, sizeof note, "cannot rename %s to %s: %s", temp_name, final_name,
                  ec.message().c_str());
    raise_severe_with_note(kCondWriteError, unit, final_name, note);
  }
  set_failed_end_cleanup(nullptr);
}

}  // namespace depthseries
