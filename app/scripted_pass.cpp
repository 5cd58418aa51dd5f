#include "app/scripted_pass.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/depth_pass.h"
#include "app/export/csv_fields.h"
#include "app/export/export_pass.h"
#include "app/profile_end.h"
#include "profile/profile_reader.h"
#include "profile/units.h"
#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"
#include "recordio/platform/platform.h"

namespace depthseries {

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

void progress_update(Progress* p) {
  if (!p->shown) return;
  auto now = std::chrono::steady_clock::now();
  if (now - p->last < std::chrono::milliseconds(250)) return;
  p->last = now;
  long long pos = channel_position(kProfileUnit);
  if (pos < 0) return;
  double seconds = std::chrono::duration<double>(now - p->start).count();
  double rate = seconds > 0 ? static_cast<double>(pos) / seconds / 1e6 : 0.0;
  char line[128];
  int n = std::snprintf(line, sizeof line, "\rdepthseries: %3d%% of %.1f MB read, %.0f MB/s\033[K",
                        static_cast<int>(pos * 100 / p->size), static_cast<double>(p->size) / 1e6,
                        rate);
  if (n > 0)
    (void)platform_write(platform_std_stream(StdStream::kError), line, static_cast<std::size_t>(n));
}

void progress_clear(Progress* p) {
  if (!p->shown) return;
  static const char clear[] = "\r\033[K";
  (void)platform_write(platform_std_stream(StdStream::kError), clear, sizeof clear - 1);
}

// Everything the pass feeds besides the depth series files.
struct PassOutputs {
  const ScriptedRun* run;
  double depths[kTargetDepthsMax];
  bool exporting, products, pictures;
  bool have_range;
  double top_depth, bottom_depth;  // of the first block, for the warnings
  Progress progress;
};

PassOutputs outputs;
DepthTarget targets[kTargetDepthsMax];

void after_header(void* context, const ProfileHeader& header) {
  PassOutputs* o = static_cast<PassOutputs*>(context);
  const ScriptedRun& run = *o->run;
  if (o->exporting) export_header(header);
  if (o->products) products_begin(o->depths, run.depth_count);
  if (o->pictures)
    pictures_begin(run.pictures, header.node_count, run.profile, o->depths, run.depth_count);
}

void after_block(void* context, ProfileBlock& block, int node_count) {
  PassOutputs* o = static_cast<PassOutputs*>(context);
  if (!o->have_range) {
    o->have_range = true;
    o->top_depth = block.rows[1].depth;
    o->bottom_depth = block.rows[node_count].depth;
  }
  // These look at every node (or search on their own): no row may wait.
  if (o->exporting || o->products || o->pictures) settle_profile_block(&block);
  if (o->exporting) export_block(block, node_count);
  if (o->products) products_block(block, node_count);
  if (o->pictures) pictures_block(block, node_count);
  if ((++o->progress.blocks & 63) == 0) progress_update(&o->progress);
}

// A depth no time step bracketed: the file is complete but holds no record,
// which a script must not take for a result.
bool warn_unbracketed(const PassOutputs& o, int count) {
  bool any = false;
  for (int k = 0; k < count; ++k) {
    if (targets[k].bracketed) continue;
    any = true;
    char depth[kCsvRealMax], top[kCsvRealMax], bottom[kCsvRealMax];
    format_shortest_real(depth, targets[k].depth);
    char line[300];
    if (o.have_range) {
      format_shortest_real(top, o.top_depth);
      format_shortest_real(bottom, o.bottom_depth);
      std::snprintf(line, sizeof line,
                    "warning: no time step brackets the depth %s m; the profile's nodes run "
                    "from %s m to %s m (first time step)",
                    depth, top, bottom);
    } else {
      std::snprintf(line, sizeof line,
                    "warning: no time step brackets the depth %s m; the profile holds no "
                    "complete time step",
                    depth);
    }
    write_tagged_line(line);
  }
  return any;
}

// A compressed profile whose library this build lacks: said plainly, with the
// status a profile row that does not convert gives.
void refuse_unreadable_compression(Compression c, const char* profile) {
  if (c == Compression::kNone || compression_built_in(c)) return;
  char note[kScriptedNameMax + 200];
  std::snprintf(note, sizeof note,
                "%s: looks %s-compressed, which this build cannot read: decompress it first",
                profile, compression_name(c));
  raise_severe_with_note(kCondInputConversion, kProfileUnit, profile, note);
}

// The output folder and its parents, as mkdir -p makes them.
void make_out_dir(const char* dir) {
  std::error_code error;
  std::filesystem::path path(reinterpret_cast<const char8_t*>(dir));
  if (std::filesystem::is_directory(path, error)) return;
  std::filesystem::create_directories(path, error);
  if (!error) return;
  char note[400];
  std::snprintf(note, sizeof note, "cannot create the output folder: %s", error.message().c_str());
  raise_severe_with_note(kCondOpenFailure, kScriptedFirstUnit, dir, note);
}

}  // namespace

void run_scripted_pass(const ScriptedRun& run) {
  PassOutputs& o = outputs;
  o.run = &run;
  o.exporting = exporting(run.exported);
  o.products = products_requested(run.products);
  o.pictures = run.pictures.count > 0;
  o.have_range = false;
  for (int k = 0; k < run.depth_count; ++k) o.depths[k] = run.depths[k].depth;

  // A script's user reads one line about the file, not a call-stack listing.
  set_scripted_diagnostics(run.debug || platform_env_set("DEPTHSERIES_TRACEBACK"));
  start_run(RunForm::kScripted);
  open_channel(kProfileUnit, run.profile, std::strlen(run.profile), "old", OpenUse::kSharedInput);
  refuse_unreadable_compression(read_decompressed(kProfileUnit), run.profile);
  ProfileReader reader;
  start_profile_reader(&reader, kProfileUnit, true);
  if (run.out_dir) make_out_dir(run.out_dir);
  for (int k = 0; k < run.depth_count; ++k) {
    int unit = 0;
    if (run.series_files) {
      unit = kScriptedFirstUnit + k;
      open_channel(unit, run.depths[k].name, std::strlen(run.depths[k].name), "unknown",
                   OpenUse::kOutput);
      // Records in large writes, written out at every end of the run.
      gather_records(unit);
    }
    targets[k] = {run.depths[k].depth, unit, false};
  }
  if (o.exporting) export_open(run.exported, run.profile, o.depths, run.depth_count);
  if (o.pictures) pictures_check(run.pictures);
  if (o.products) products_open(run.products);

  progress_start(&o.progress);
  run_depth_pass(&reader, targets, run.depth_count, {after_header, after_block, &o});
  progress_clear(&o.progress);
  // A row out of place: nothing is finished, the failed end removes what is
  // under a temporary name. A cut-off end: the complete steps are written.
  char profile_end[800];
  if (describe_block_mismatch(reader, profile_end, sizeof profile_end))
    end_run_with_line(kBlockMismatchStatus, profile_end);
  bool cut = describe_cut_end(reader, profile_end, sizeof profile_end);
  // The depth series files are complete: out with them before the other
  // outputs, so that a crash in a library while drawing loses none of them.
  for (int k = 0; k < run.depth_count; ++k)
    if (targets[k].series_unit != 0) close_channel(targets[k].series_unit);
  if (o.exporting) export_finish();
  if (o.products) products_end();
  if (o.pictures) pictures_end();
  close_channel(kProfileUnit);
  if (cut) write_tagged_line(profile_end);
  bool unbracketed = warn_unbracketed(o, run.depth_count);
  stop_run(cut || unbracketed ? kUnbracketedDepthStatus : 0);
}

}  // namespace depthseries
