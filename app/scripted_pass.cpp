#include "app/scripted_pass.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/depth_pass.h"
#include "app/export/export_pass.h"
#include "app/observe/observe_output.h"
#include "app/output/csv_fields.h"
#include "app/output/output_commit.h"
#include "app/output/stream_name.h"
#include "app/output_modules.h"
#include "app/permafrost/products_pass.h"
#include "app/profile_end.h"
#include "app/series_files.h"
#include "profile/calendar.h"
#include "profile/profile_reader.h"
#include "profile/units.h"
#include "recordio/channel/channel.h"
#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"
#include "recordio/platform/platform.h"

namespace depthseries {

namespace {

// A progress line on standard error while it is a terminal: share of the file
// read and the rate, rewritten in place a few times a second. An output of
// the pass like the others, first in the list, so that the line is gone
// before the files are finished.
class ProgressLine final : public Output {
 public:
  [[nodiscard]] OutputProblem open() override {
    shown_ = false;
    blocks_ = 0;
    size_ = -1;
    if (platform_stream_kind(platform_std_stream(StdStream::kError)) != StreamKind::kConsole)
      return {};
    size_ = channel_file_size(kProfileUnit);
    if (size_ <= 0) return {};
    start_ = last_ = std::chrono::steady_clock::now();
    shown_ = true;
    return {};
  }
  [[nodiscard]] OutputProblem begin(const ProfileHeader&) override { return {}; }
  [[nodiscard]] OutputProblem step(const Step&) override {
    if ((++blocks_ & 63) == 0) update();
    return {};
  }
  [[nodiscard]] OutputProblem end() override {
    if (!shown_) return {};
    static const char clear[] = "\r\033[K";
    (void)platform_write(platform_std_stream(StdStream::kError), clear, sizeof clear - 1);
    return {};
  }
  [[nodiscard]] bool reads_every_node() const override { return false; }

 private:
  void update() {
    if (!shown_) return;
    auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    long long pos = channel_position(kProfileUnit);
    if (pos < 0) return;
    double seconds = std::chrono::duration<double>(now - start_).count();
    double rate = seconds > 0 ? static_cast<double>(pos) / seconds / 1e6 : 0.0;
    char line[128];
    int n =
        std::snprintf(line, sizeof line, "\rdepthseries: %3d%% of %.1f MB read, %.0f MB/s\033[K",
                      static_cast<int>(pos * 100 / size_), static_cast<double>(size_) / 1e6, rate);
    if (n > 0)
      (void)platform_write(platform_std_stream(StdStream::kError), line,
                           static_cast<std::size_t>(n));
  }

  bool shown_ = false;
  long long size_ = -1;
  std::chrono::steady_clock::time_point start_, last_;
  unsigned blocks_ = 0;
};

// A depth no time step bracketed: the file is complete but holds no record,
// which a script must not take for a result.
bool warn_unbracketed(const PassResult& o, const double* depths, int count) {
  bool any = false;
  for (int k = 0; k < count; ++k) {
    if (o.bracketed[k]) continue;
    any = true;
    char depth[kCsvRealMax], top[kCsvRealMax], bottom[kCsvRealMax];
    format_shortest_real(depth, depths[k]);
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

// The line that ends a run whose steps go back in time or repeat one: most
// often a model restarted from a checkpoint that appended to its file.
void describe_step_order(const PassResult& o, char* line, std::size_t size) {
  Channel* ch = begin_statement(kProfileUnit);
  ChannelName name = channel_name(ch);
  end_statement(ch);
  char before[kIsoTimeMax], after[kIsoTimeMax];
  const StepStamp &b = o.before.time, &a = o.after.time;
  format_iso_time(before, b.row_year, b.row_day, b.row_hour, b.row_minute);
  format_iso_time(after, a.row_year, a.row_day, a.row_hour, a.row_minute);
  std::snprintf(line, size,
                "%s, line %lld: the step %s %s the step %s of line %lld: time must run forward "
                "from step to step (a restarted run appended to the file?)",
                name.text, o.after.line, after,
                a.minutes == b.minutes ? "repeats the time of" : "goes back in time from", before,
                o.before.line);
}

// A compressed profile whose library this build lacks: one line and a status
// of its own, nothing written (a bad field's status would blame the data).
void refuse_unreadable_compression(Compression c, const char* profile) {
  if (c == Compression::kNone || compression_built_in(c)) return;
  char line[kScriptedNameMax + 200];
  std::snprintf(line, sizeof line,
                "%s: looks %s-compressed, which this build cannot read: decompress it first",
                profile, compression_name(c));
  end_run_with_line(kUnreadableCompressionStatus, line);
}

// The output folder and its parents, as mkdir -p makes them.
void make_out_dir(const char* dir) {
  int error = platform_make_folders(dir);
  if (error == 0) return;
  char reason[300];
  platform_error_text(error, reason, sizeof reason);
  char note[400];
  std::snprintf(note, sizeof note, "cannot create the output folder: %s", reason);
  raise_severe_with_note(kCondOpenFailure, kScriptedFirstUnit, dir, note);
}

// A depth series file named as a standard stream is connected to the
// stream itself (the record layer's own names for it): written where the
// stream is, appended where the shell appends, never cut or opened anew.
const char* series_file_name(const char* name) {
  switch (standard_stream_named(name)) {
    case NamedStream::kOutput:
      return "CONOUT$";
    case NamedStream::kError:
      return "ERR";
    case NamedStream::kNone:
      break;
  }
  return name;
}

}  // namespace

void run_scripted_pass(const ScriptedRun& run) {
  static double depths[kTargetDepthsMax];
  static SeriesFile files[kTargetDepthsMax];
  for (int k = 0; k < run.depth_count; ++k) {
    depths[k] = run.depths[k].depth;
    files[k] = {run.series_files ? kScriptedFirstUnit + k : 0,
                series_file_name(run.depths[k].name)};
  }
  // The outputs in the order they open, begin and step. They end in the
  // order of `ends`: the progress line gone and the depth series files out
  // first, the pictures last, so that a crash in a library while drawing
  // loses no records.
  // Every whole file is put in place by one commit, after the last output
  // has ended; every failed end before it removes them all.
  static OutputCommit commit;
  ProgressLine progress;
  SeriesFiles series(files, run.series_files ? run.depth_count : 0);
  ExportOutput csv(run.exported, depths, run.depth_count, &commit);
  // The NetCDF and picture outputs come from their modules' makers.
  const NetcdfModule* netcdf_module = run.modules.netcdf;
  const PicturesModule* pictures_module = run.modules.pictures;
  Output* netcdf =
      netcdf_module != nullptr
          ? netcdf_module->make_output(run.exported, run.profile, depths, run.depth_count, &commit)
          : nullptr;
  Output* exported = netcdf != nullptr ? netcdf : &csv;
  Output* pictures = pictures_module != nullptr
                         ? pictures_module->make_output(run.pictures, run.profile, depths,
                                                        run.depth_count, &commit)
                         : nullptr;
  ProductsOutput products(run.products, &commit);
  ObserveOutput observe(run.observe, &commit);
  const bool exports = exporting(run.exported), draws = run.pictures.count > 0,
             computes = products_requested(run.products), compares = observing(run.observe);
  Output* outputs[6];
  int count = 0;
  outputs[count++] = &progress;
  outputs[count++] = &series;
  if (exports) outputs[count++] = exported;
  if (draws) outputs[count++] = pictures;
  if (computes) outputs[count++] = &products;
  if (compares) outputs[count++] = &observe;
  Output* ends[6];
  int end_count = 0;
  ends[end_count++] = &progress;
  ends[end_count++] = &series;
  if (exports) ends[end_count++] = exported;
  if (computes) ends[end_count++] = &products;
  if (compares) ends[end_count++] = &observe;
  if (draws) ends[end_count++] = pictures;

  // A script's user reads one line about the file, not a call-stack listing.
  set_scripted_diagnostics(run.debug || platform_env_set("DEPTHSERIES_TRACEBACK"));
  start_run(RunForm::kScripted);
  open_channel(kProfileUnit, run.profile, std::strlen(run.profile), "old", OpenUse::kSharedInput);
  refuse_unreadable_compression(read_decompressed(kProfileUnit), run.profile);
  ProfileReader reader;
  start_profile_reader(&reader, kProfileUnit, true);
  // Bad observations end the run before any output is opened.
  if (compares)
    if (std::string line = observe.load(); !line.empty())
      end_run_with_line(kObservationDataStatus, line.c_str());
  if (run.out_dir) make_out_dir(run.out_dir);
  for (int i = 0; i < count; ++i)
    if (OutputProblem p = outputs[i]->open()) raise_output_problem(p);

  static PassResult result;
  run_depth_pass(&reader, depths, run.depth_count, outputs, count, &result);
  end_outputs(ends, 1);
  // A row out of place or a step out of time order: nothing is finished, the failed end removes
  // what is under a temporary name. A cut-off end: the complete steps are written.
  char profile_end[800];
  if (describe_block_mismatch(reader, profile_end, sizeof profile_end))
    end_run_with_line(kBlockMismatchStatus, profile_end);
  if (result.out_of_order) {
    describe_step_order(result, profile_end, sizeof profile_end);
    end_run_with_line(kStepOrderStatus, profile_end);
  }
  bool cut = describe_cut_end(reader, profile_end, sizeof profile_end);
  end_outputs(ends + 1, end_count - 1);
  if (OutputProblem p = commit.commit()) raise_output_problem(p);
  close_channel(kProfileUnit);
  if (cut) write_tagged_line(profile_end);
  bool unbracketed = warn_unbracketed(result, depths, run.depth_count);
  if (compares && observe.warn()) unbracketed = true;
  stop_run(cut || unbracketed ? kUnbracketedDepthStatus : 0);
}

}  // namespace depthseries
