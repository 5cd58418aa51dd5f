#include "app/scripted_pass.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "app/command_line.h"  // pictures and products: MAX_SCRIPTED_DEPTHS
#include "profile/depth_search.h"
#include "profile/profile_reader.h"
#include "profile/series_writer.h"
#include "recordio/channel.h"
#include "recordio/platform.h"
#include "recordio/termination.h"

namespace {

ProfileBlock block;

// A progress line on standard error while it is a terminal: share of the file
// read and the rate, rewritten in place a few times a second.
struct Progress {
  bool shown;
  long long size;
  PlatformHandle stream;
  std::chrono::steady_clock::time_point start, last;
};

void progress_start(Progress* p) {
  p->shown = false;
  p->stream = kNoHandle;
  p->size = -1;
  if (platform_stream_kind(platform_std_stream(STD_ERROR)) != STREAM_CONSOLE) return;
  Channel* ch = begin_statement(PROFILE_UNIT);
  p->stream = ch->stream;
  end_statement(ch);
  p->size = platform_file_size(p->stream);
  if (p->size <= 0) return;
  p->start = p->last = std::chrono::steady_clock::now();
  p->shown = true;
}

void progress_update(Progress* p, bool force) {
  if (!p->shown) return;
  auto now = std::chrono::steady_clock::now();
  if (!force && now - p->last < std::chrono::milliseconds(250)) return;
  p->last = now;
  long long pos = platform_position(p->stream);
  if (pos < 0) return;
  double seconds = std::chrono::duration<double>(now - p->start).count();
  double rate = seconds > 0 ? static_cast<double>(pos) / seconds / 1e6 : 0.0;
  char line[128];
  int n = std::snprintf(line, sizeof line, "\rdepthseries: %3d%% of %.1f MB read, %.0f MB/s\033[K",
                        static_cast<int>(pos * 100 / p->size),
                        static_cast<double>(p->size) / 1e6, rate);
  if (n > 0) (void)platform_write(platform_std_stream(STD_ERROR), line, static_cast<std::size_t>(n));
}

void progress_clear(Progress* p) {
  if (!p->shown) return;
  static const char clear[] = "\r\033[K";
  (void)platform_write(platform_std_stream(STD_ERROR), clear, sizeof clear - 1);
}

}  // namespace

void run_scripted_pass(const char* profile, const ScriptedDepth* depths, int count,
                       const ScriptedExtras* extras) {
  start_run();
  open_channel(PROFILE_UNIT, profile, std::strlen(profile), "old");
  for (int k = 0; k < count; ++k)
    open_channel(SCRIPTED_FIRST_UNIT + k, depths[k].name, std::strlen(depths[k].name), "unknown");
  // --- pictures and permafrost products: every output checked before reading ---
  if (extras) {
    depthseries::pictures_check(extras->pictures);
    depthseries::products_open(extras->products);
  }
  // --- end pictures and permafrost products ---

  Progress progress;
  progress_start(&progress);
  ProfileHeader header = read_profile_header();
  for (int k = 0; k < count; ++k) write_series_header(SCRIPTED_FIRST_UNIT + k, header.freq_id);
  // --- pictures and permafrost products: after the header ---
  if (extras) {
    double targets[MAX_SCRIPTED_DEPTHS];
    for (int k = 0; k < count; ++k) targets[k] = depths[k].depth;
    depthseries::products_begin(targets, count);
    depthseries::pictures_begin(extras->pictures, header.node_count, profile, targets, count);
  }
  // --- end pictures and permafrost products ---
  DepthSample sample;
  unsigned blocks = 0;
  while (read_profile_block(header.node_count, &block)) {
    for (int k = 0; k < count; ++k)
      if (find_depth_sample(block, header.node_count, depths[k].depth, &sample))
        write_depth_sample(SCRIPTED_FIRST_UNIT + k, sample);
    // --- pictures and permafrost products: every block ---
    if (extras) {
      depthseries::products_block(block, header.node_count);
      depthseries::pictures_block(block, header.node_count);
    }
    // --- end pictures and permafrost products ---
    if ((++blocks & 63) == 0) progress_update(&progress, false);
  }
  progress_clear(&progress);
  // --- pictures and permafrost products: the open years, then the drawing ---
  if (extras) {
    depthseries::products_end();
    depthseries::pictures_end();
  }
  // --- end pictures and permafrost products ---
  close_channel(PROFILE_UNIT);
  stop_run();
}
