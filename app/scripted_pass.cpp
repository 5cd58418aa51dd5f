#include "app/scripted_pass.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "app/depth_pass.h"
#include "profile/profile_reader.h"
#include "recordio/channel/channel.h"
#include "recordio/platform/platform.h"
#include "recordio/ending/termination.h"

using namespace depthseries;

namespace {

// A progress line on standard error while it is a terminal: share of the file
// read and the rate, rewritten in place a few times a second.
struct Progress {
  bool shown;
  long long size;
  std::chrono::steady_clock::time_point start, last;
  unsigned blocks;
};

void progress_start(Progress* p) {
  p->shown = false;
  p->blocks = 0;
  p->size = -1;
  if (platform_stream_kind(platform_std_stream(StdStream::kError)) != StreamKind::kConsole) return;
  p->size = channel_file_size(kProfileUnit);
  if (p->size <= 0) return;
  p->start = p->last = std::chrono::steady_clock::now();
  p->shown = true;
}

void progress_update(Progress* p, bool force) {
  if (!p->shown) return;
  auto now = std::chrono::steady_clock::now();
  if (!force && now - p->last < std::chrono::milliseconds(250)) return;
  p->last = now;
  long long pos = channel_position(kProfileUnit);
  if (pos < 0) return;
  double seconds = std::chrono::duration<double>(now - p->start).count();
  double rate = seconds > 0 ? static_cast<double>(pos) / seconds / 1e6 : 0.0;
  char line[128];
  int n = std::snprintf(line, sizeof line, "\rdepthseries: %3d%% of %.1f MB read, %.0f MB/s\033[K",
                        static_cast<int>(pos * 100 / p->size),
                        static_cast<double>(p->size) / 1e6, rate);
  if (n > 0) (void)platform_write(platform_std_stream(StdStream::kError), line, static_cast<std::size_t>(n));
}

// Every 64 blocks: a few updates a second at most, whatever the block size.
void show_progress(void* context) {
  Progress* p = static_cast<Progress*>(context);
  if ((++p->blocks & 63) == 0) progress_update(p, false);
}

void progress_clear(Progress* p) {
  if (!p->shown) return;
  static const char clear[] = "\r\033[K";
  (void)platform_write(platform_std_stream(StdStream::kError), clear, sizeof clear - 1);
}

}  // namespace

void run_scripted_pass(const char* profile, const ScriptedDepth* depths, int count) {
  start_run();
  open_channel(kProfileUnit, profile, std::strlen(profile), "old");
  for (int k = 0; k < count; ++k) {
    open_channel(kScriptedFirstUnit + k, depths[k].name, std::strlen(depths[k].name), "unknown");
    gather_records(kScriptedFirstUnit + k);
  }

  DepthTarget targets[kScriptedDepthsMax];
  for (int k = 0; k < count; ++k) targets[k] = {depths[k].depth, kScriptedFirstUnit + k};

  Progress progress;
  progress_start(&progress);
  run_depth_pass(targets, count, {show_progress, &progress});
  progress_clear(&progress);
  close_channel(kProfileUnit);
  stop_run();
}
