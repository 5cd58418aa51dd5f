/*
 * Turns the command line into one settled ScriptedRun, then either answers (help, version, usage
 * error) or starts the run. getopt_long walks the options, some parsed on the spot and others kept
 * as raw text. Once the profile name is known, the remaining values are checked in a fixed order.
 * Depths come first and are named only after every -d is taken, because a made name depends on all
 * depths. check_outputs comes last, as it needs every name. Each refusal travels back as a
 * UsageError, and run_command_line alone prints it and exits with status 3.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "app/depth_text.h"
#include "app/export_arguments.h"
#include "app/output/made_name.h"
#include "app/output/output_file.h"
#include "app/output/stream_name.h"
#include "app/permafrost/year_weights.h"
#include "app/permafrost/zero_amplitude.h"
#include "app/picture_arguments.h"
#include "app/scripted_pass.h"
#include "recordio/output/output.h"
#include "recordio/platform/platform.h"

#ifndef DEPTHSERIES_VERSION
// The build can define these strings itself; the defaults here apply only when it does not, and
// run_command_line pastes them into the --version text at compile time.
#define DEPTHSERIES_VERSION "1.1.0"
#endif
// The optional parts this build holds, as the configure step found them:
// --version tells them without loading a module.
#ifndef DEPTHSERIES_BUILD_READS
#define DEPTHSERIES_BUILD_READS "plain text only (no compressed profile)"
#endif
#ifndef DEPTHSERIES_BUILD_WRITES
#define DEPTHSERIES_BUILD_WRITES "depth series, CSV, permafrost products"
#endif

namespace depthseries {

namespace {

// Descriptors kept free of depth series files: the standard streams, the
// profile file, a CSV or NetCDF file (and what its library opens), four
// product files and the pictures.
constexpr int kReservedDescriptors = 32;

// The text is a printf format: show_help fills its two %d with kTargetDepthsMax and
// series_file_limit() in that order, so any literal percent sign added here would have to be
// written twice.
constexpr const char kUsageText[] =
    "Usage: depthseries [OPTION]... PROFILE\n"
    "       depthseries\n"
    "Write the depth series of a soil-state profile file at every given depth,\n"
    "reading the profile file once. Without arguments, ask at the console.\n"
    "\n"
    "Options:\n"
    "  -d, --depth DEPTH[,DEPTH]...[:FILE]\n"
    "                            extract the series at each DEPTH metres; with\n"
    "                            one DEPTH, :FILE names its file, else it is\n"
    "                            STEM_DEPTHm.txt, where STEM is the profile\n"
    "                            file's name without its extension and DEPTH has\n"
    "                            three decimals (soil_0.500m.txt); repeatable\n"
    "  -o, --out-dir DIR         put the made file names in DIR, created with\n"
    "                            its parents if missing (default: the current\n"
    "                            folder); a FILE is taken as given\n"
    "      --format FORMAT       text (the default: one depth series file per\n"
    "                            depth), csv (one CSV file for all depths, a\n"
    "                            record per depth and time step), netcdf (one\n"
    "                            CF NetCDF-4 file, variables over time and depth)\n"
    "                            or gtnp (GTN-P CSV: a row per step, degrees C)\n"
    "      --output FILE         the csv or netcdf file (default: STEM.csv or\n"
    "                            STEM.nc); '-' writes the CSV to standard output\n"
    "      --nodes               every node of every time step, not interpolated,\n"
    "                            into the NetCDF file (means --format netcdf;\n"
    "                            no --depth then)\n"
    "      --plot KIND:FILE      draw a picture: section (temperature over time\n"
    "                            and depth), series (at the depths given) or\n"
    "                            trumpet (yearly envelope); PNG, SVG or PDF by\n"
    "                            FILE's extension; repeatable\n"
    "      --plot-size WxH       picture size (pixels for PNG, points for SVG/PDF),\n"
    "                            each side 100 to 10000\n"
    "      --plot-title TEXT     title of every picture\n"
    "      --colour-range MIN:MAX  fixed section colours, degrees C\n"
    "      --depth-range TOP:BOTTOM  depth window of the pictures (m)\n"
    "      --time-range FROM:TO  time window of the pictures (ISO dates)\n"
    "      --trumpet-years YEAR[,YEAR]...  the trumpet's years (at most 10;\n"
    "                            default: the last ten complete ones)\n"
    "      --site NAME[,LAT,LON] the NetCDF file's site (a CF station)\n"
    "      --attribute VAR:NAME=VALUE  add a NetCDF attribute (:NAME=VALUE for\n"
    "                            the file); repeatable\n"
    "      --thaw FILE           thaw depth at every time step (CSV)\n"
    "      --active-layer FILE   active-layer thickness per calendar year (CSV)\n"
    "      --yearly FILE         yearly statistics at the depths given (CSV)\n"
    "      --permafrost FILE     permafrost table, depth of zero annual\n"
    "                            amplitude and MAGT per calendar year (CSV)\n"
    "                            ('-' for standard output)\n"
    "      --zaa-threshold K     the annual range in kelvin that marks the depth\n"
    "                            of zero annual amplitude (default 0.1)\n"
    "      --min-coverage SHARE  the share of a year its steps must cover for\n"
    "                            the year to be complete (default 0.95)\n"
    "      --observations FILE   borehole temperatures (GTN-P CSV, or tidy CSV\n"
    "                            time,depth_m,temperature_C or temperature_K)\n"
    "                            to score the model against, per sensor depth\n"
    "      --scores FILE         the scores per sensor depth and period (CSV)\n"
    "      --min-day-coverage SHARE  the share of a UTC day each side must cover\n"
    "                            for the day to be scored (default 0.75)\n"
    "      --time-offset +HH:MM  the model's times' offset from UTC (default:\n"
    "                            the model's times are UTC)\n"
    "      --debug               add the call-stack listing to a diagnostic that\n"
    "                            ends the run (as DEPTHSERIES_TRACEBACK=1 does)\n"
    "  -h, --help                show this help and exit\n"
    "  -V, --version             show the version and exit\n"
    "\n"
    "DEPTH is one number as typed at the console: 0.5, .5, 5e-1 and 5d-1 agree.\n"
    "At most %d depths here (the open-file limit allows %d depth series files).\n"
    "A profile read here has at most 999 nodes (its node column's 3 digits).\n"
    "Every depth series file holds the same bytes as the console dialogue writes\n"
    "for its depth. A csv or netcdf file is written under a temporary name beside\n"
    "FILE and renamed to FILE at the end of a successful run only.\n"
    "Depth series files are written in pieces of 32 KiB; every end of a run\n"
    "writes out what it holds, but a run killed by a signal that cannot be\n"
    "caught (kill -9) may lose the last records of each file.\n"
    "\n"
    "Exit status:\n"
    "  0    every output file was written\n"
    "  3    the command line is wrong, or an output module is missing or\n"
    "       damaged; no file was opened\n"
    "  4    every output file was written, but no time step brackets a depth\n"
    "       (named on standard error with the profile's depth range), or the\n"
    "       profile ends inside a time step (the complete steps are written),\n"
    "       or a sensor of --observations gets no scores or no observation\n"
    "       falls within the model's time (said on standard error)\n"
    "  5    a profile row is out of place in its time step (named on\n"
    "       standard error with its line); no csv or netcdf file is left\n"
    "  6    a time step is not after the step before it (a restarted run\n"
    "       appended to the file; both named on standard error with their\n"
    "       lines); no csv or netcdf file is left\n"
    "  7    the profile is compressed in a format this build cannot read;\n"
    "       nothing was written\n"
    "  8    the observation file cannot be read or holds a bad row (named on\n"
    "       standard error with its line and field); nothing was written\n"
    "  N    the run ended on condition N, named on standard error (for example\n"
    "       29 file not found, 64 input conversion error in a profile row)\n"
    "  71   the thread for console events could not start; nothing was opened\n"
    "  130  interrupted (1: break key, 2: terminal closed)\n"
    "  143  terminated by SIGTERM; 128 + N for SIGUSR1, SIGUSR2, SIGALRM,\n"
    "       SIGXCPU, SIGVTALRM, SIGPROF (a signal ignored at start stays ignored)\n"
    "\n"
    "The file formats and the conditions are described in depthseries(1) and\n"
    "the manual (docs/README.md in the sources, share/doc/depthseries).\n";

void write_text(StdStream which, const char* text, std::size_t n) {
  // Nothing useful can be done when the help text itself cannot be written.
  (void)platform_write(platform_std_stream(which), text, n);
}

// The message is one line plus the hint, e.g. "depthseries: not a depth: '0,5x'"; without an
// argument the quotes are left out, and the process always ends with kUsageErrorStatus.
[[noreturn]] void print_usage_error(const char* what, const char* arg) {
  char line[600];
  int n = std::snprintf(line, sizeof line,
                        "depthseries: %s%s%s%s\nTry 'depthseries --help' for more information.\n",
                        what, arg ? " '" : "", arg ? arg : "", arg ? "'" : "");
  // snprintf returns the length it wanted, not what fit: an encoding failure writes nothing, and a
  // message longer than 599 characters is cut to what the buffer holds.
  if (n < 0) n = 0;
  if (static_cast<std::size_t>(n) >= sizeof line) n = sizeof line - 1;
  write_text(StdStream::kError, line, static_cast<std::size_t>(n));
  platform_exit(kUsageErrorStatus);
}

// Depth series files one run can write: one open file each.
int series_file_limit() {
  // Worked numbers: an open-file limit of 1024 leaves 1024 - 32 = 992 series files, then capped at
  // kTargetDepthsMax; a limit of 20 gives -12, raised to 1 so one depth can always be written.
  int open_files = platform_open_file_limit();
  int n = open_files - kReservedDescriptors;
  if (n < 1) n = 1;
  return n < kTargetDepthsMax ? n : kTargetDepthsMax;
}

[[noreturn]] void show_help() {
  // The 32 spare bytes take the two numbers: each %d is two characters replaced by at most eleven,
  // so the filled text fits and n is the length written.
  static char text[sizeof kUsageText + 32];
  int n = std::snprintf(text, sizeof text, kUsageText, kTargetDepthsMax, series_file_limit());
  if (n < 0) n = 0;
  write_text(StdStream::kOutput, text, static_cast<std::size_t>(n));
  platform_exit(0);
}

// STEM_DEPTHm.txt from the profile file's name and the depth.
[[nodiscard]] UsageError made_name(const char* profile, double depth, int decimals,
                                   const char* out_dir, char* out, std::size_t cap,
                                   const char* whole) {
  char field[400];
  int w = edit_fixed(depth, sizeof field - 1, decimals, field);
  int lead = 0;
  while (lead < w && field[lead] == ' ') ++lead;
  if (field[lead] == '*' || field[lead + 1] == 'N' || field[lead + 1] == 'I')
    return {"depth cannot name a file:", whole};
  char suffix[sizeof field + 8];
  // With three decimals, depth 0.5 gives the field "0.500" and the suffix "_0.500m.txt", which
  // made_output_name joins to the profile's stem and out_dir.
  std::snprintf(suffix, sizeof suffix, "_%.*sm.txt", w - lead, field + lead);
  if (!made_output_name(out, cap, profile, out_dir, suffix))
    return {"file name too long for", whole};
  return {};
}

// One -d value: "LIST" or "DEPTH:FILE", LIST being depths joined by commas.
[[nodiscard]] UsageError take_depths(const char* arg, ScriptedRun* run) {
  // Only the first colon splits: everything after it is the FILE, so a file name may itself hold
  // colons, while the depth list must hold none.
  const char* colon = std::strchr(arg, ':');
  std::size_t end = colon ? static_cast<std::size_t>(colon - arg) : std::strlen(arg);
  std::size_t start = 0;
  int first = run->depth_count;
  for (;;) {
    std::size_t stop = start;
    while (stop < end && arg[stop] != ',') ++stop;
    // The count is checked before each entry is written, so depths[] is never indexed past
    // kTargetDepthsMax, however the depths spread over several -d options.
    if (run->depth_count == kTargetDepthsMax) return {"too many depths in", arg};
    ScriptedDepth& d = run->depths[run->depth_count];
    if (!parse_depth_text(arg + start, stop - start, &d.depth)) return {"not a depth:", arg};
    // Static so the pointer in the returned UsageError stays valid after return; a later call
    // overwrites it, but a refusal ends the parse before that can happen.
    static char item[64];  // the usage error shows it
    std::snprintf(item, sizeof item, "%.*s", static_cast<int>(stop - start), arg + start);
    // -0 passes this test, since -0 < 0 is false, and is made +0 on the next line.
    if (d.depth < 0) return {"a depth is metres below the surface, not negative:", item};
    // -0 + 0.0 is +0, so -d -0 and -d 0 compare equal in the repeat check and get the same name.
    d.depth += 0.0;  // -0 names its file as 0 does
    // One depth into two files of the user's naming is asked for; any other
    // repeat is a slip.
    for (int k = 0; k < run->depth_count; ++k)
      if (run->depths[k].depth == d.depth && !(colon && run->depths[k].name[0]))
        return {"depth given twice:", item};
    // Earlier entries from a -d with FILE already hold their name here, while list entries stay
    // empty until name_depths. So "-d 0.5:a.txt -d 0.5:b.txt" passes, but "-d 0.5 -d 0.5:b.txt"
    // and "-d 0.5:a.txt -d 0.5" are refused as repeats.
    d.name[0] = '\0';
    ++run->depth_count;
    if (stop == end) break;
    start = stop + 1;
  }
  // The colon is handled only after the list is parsed, so "0.1,0.5:a.txt" adds two entries and is
  // then refused; the whole parse fails, so the extra entries are never used.
  if (colon) {
    if (run->depth_count - first > 1) return {"a FILE takes one depth, not a list:", arg};
    if (colon[1] == '\0') return {"empty file name in", arg};
    if (std::strlen(colon + 1) > kScriptedNameMax) return {"file name too long in", arg};
    std::snprintf(run->depths[first].name, sizeof run->depths[first].name, "%s", colon + 1);
  }
  return {};
}

// STEM_DEPTHm.txt for every depth without a FILE of its own, once all depths
// are known: depths that differ get names that differ.
[[nodiscard]] UsageError name_depths(const char* profile, const char* out_dir, ScriptedRun* run) {
  // A plain copy of every depth, so depth_name_decimals can weigh each depth against all the
  // others when it picks the decimals for index k.
  double depths[kTargetDepthsMax];
  for (int k = 0; k < run->depth_count; ++k) depths[k] = run->depths[k].depth;
  for (int k = 0; k < run->depth_count; ++k) {
    ScriptedDepth& d = run->depths[k];
    if (d.name[0] != '\0') continue;
    // Static for the same reason as item in take_depths: the returned error keeps pointing at it.
    static char shown[64];  // the usage error shows it
    std::snprintf(shown, sizeof shown, "%g", d.depth);
    // The capacity kScriptedNameMax + 1 leaves room for the terminator in d.name, the same bound
    // take_depths applies to a FILE given by hand.
    if (UsageError e = made_name(profile, d.depth, depth_name_decimals(depths, run->depth_count, k),
                                 out_dir, d.name, kScriptedNameMax + 1, shown))
      return e;
  }
  return {};
}

[[nodiscard]] UsageError set_product_name(char* out, const char* value, const char* option) {
  // The checks run in this order, so an empty or overlong value is reported as such even when the
  // option repeats. *out must start empty, which the zero-initialised static run in
  // run_command_line provides.
  if (!*value) return {"empty file name for", option};
  if (std::strlen(value) > kProductNameMax) return {"file name too long:", value};
  if (*out) return {"option given twice:", option};
  std::snprintf(out, kProductNameMax + 1, "%s", value);
  return {};
}

// The comparison with observations: --observations and --scores go together;
// the day's share and the model's offset from UTC only with them.
[[nodiscard]] UsageError settle_observe_options(const char* min_day_coverage,
                                                const char* time_offset, ObserveOptions* o) {
  bool wanted = o->observations[0] != '\0';
  // Either file alone is refused, so observing() later sees both or neither.
  if (wanted && !o->scores[0]) return {"--observations needs --scores", nullptr};
  if (!wanted && o->scores[0]) return {"--scores needs --observations", nullptr};
  if (!wanted && (min_day_coverage || time_offset))
    return {min_day_coverage ? "--min-day-coverage needs --observations"
                             : "--time-offset needs --observations",
            nullptr};
  o->min_day_coverage = kDefaultMinDayCoverage;
  // !(x >= 0.0) also refuses a NaN, which fails every comparison; the default stays in place when
  // no share is given.
  if (min_day_coverage &&
      (!parse_depth_text(min_day_coverage, std::strlen(min_day_coverage), &o->min_day_coverage) ||
       !(o->min_day_coverage >= 0.0) || o->min_day_coverage > 1.0))
    return {"not a share between 0 and 1:", min_day_coverage};
  o->model_offset_seconds = 0;
  // "Z" means UTC, as does leaving the option out, and both give an offset of 0.
  if (time_offset && std::strcmp(time_offset, "Z") != 0) {
    // +HH:MM, -HH:MM, +HHMM or +HH, as an ISO 8601 time's own offset.
    const char* t = time_offset;
    std::size_t n = std::strlen(t);
    auto digit = [&](std::size_t k) { return k < n && t[k] >= '0' && t[k] <= '9'; };
    // digit() checks k < n first, so a short value such as "+" is never read past its end; an
    // empty value fails on t[0] == '\0'.
    bool shape = (t[0] == '+' || t[0] == '-') && digit(1) && digit(2) &&
                 (n == 3 || (n == 5 && digit(3) && digit(4)) ||
                  (n == 6 && t[3] == ':' && digit(4) && digit(5)));
    int hours = shape ? (t[1] - '0') * 10 + (t[2] - '0') : 0;
    // The minutes are always the last two characters: "+05:30" (n = 6) and "+0530" (n = 5) both
    // give 30, and "+05" (n = 3) gives 0.
    int minutes = shape && n > 3 ? (t[n - 2] - '0') * 10 + (t[n - 1] - '0') : 0;
    if (!shape || hours > 23 || minutes > 59)
      return {"not an offset from UTC (+HH:MM or -HH:MM):", time_offset};
    // Worked values: "+05:30" gives 5 * 3600 + 30 * 60 = 19800 seconds, and "-08:00" gives -28800.
    o->model_offset_seconds = (t[0] == '-' ? -1 : 1) * (hours * 3600LL + minutes * 60LL);
  }
  return {};
}

[[nodiscard]] UsageError take_picture(const char* value, ScriptedRun* run) {
  // Availability is tested before the value is parsed, so a build without pictures refuses every
  // --plot, even a malformed one, with the same message.
  if (!pictures_available())
    return {"pictures are not available in this build (no plotting library):", value};
  PictureRequests& p = run->pictures;
  if (p.count == kPicturesMax) return {"too many pictures:", value};
  if (UsageError e = parse_picture_request(value, &p.items[p.count])) return e;
  ++p.count;
  return {};
}

// A standard stream by its spelling is written through its descriptor: one
// closed at start takes no output (it would go nowhere, with status 0). Any
// other whole file must be replaceable by a rename, or the commit would
// leave some outputs new and some old.
[[nodiscard]] UsageError check_target(const char* name, bool whole_file) {
  NamedStream s = standard_stream_named(name);
  if (s != NamedStream::kNone) {
    // A standard stream that is open takes the output and needs no rename check; a closed one is
    // refused, since the output would be lost while the run still reported success.
    if (platform_std_stream_open(named_std_stream(s))) return {};
    return {s == NamedStream::kError ? "standard error is closed; it cannot take the output"
                                     : "standard output is closed; it cannot take the output",
            name != nullptr ? name : "-"};
  }
  // Series files pass false here. Only whole-file outputs are committed by rename, so only they
  // are tested by whole_file_refusal.
  if (whole_file)
    if (const char* why = whole_file_refusal(name)) return {why, name};
  return {};
}

// No two outputs on one name, none on the profile file, and the depths that
// the series picture and the yearly statistics need.
[[nodiscard]] UsageError check_outputs(const ScriptedRun& run) {
  // Six slots beyond depths and pictures are enough. With the export path as a file, the five
  // products add at most five names. A '-' product adds no name but one shared null instead. With
  // the export on standard output, the five products and the null make six.
  const char* names[kTargetDepthsMax + 6 + kPicturesMax];
  int n = 0;
  if (run.series_files)
    for (int k = 0; k < run.depth_count; ++k) names[n++] = run.depths[k].name;
  if (exporting(run.exported) && !run.exported.to_stdout) names[n++] = run.exported.path;
  const ProductFiles& f = run.products;
  if (f.yearly[0] && run.depth_count == 0) return {"--yearly needs a depth (use --depth)", nullptr};
  int to_stdout = run.exported.to_stdout ? 1 : 0;
  // Scores sit beside the four products because they are an output file too; a '-' here is
  // counted, not named.
  for (const char* product : {f.thaw, f.active_layer, f.yearly, f.permafrost, run.observe.scores}) {
    if (!std::strcmp(product, "-"))
      ++to_stdout;
    else if (product[0])
      names[n++] = product;
  }
  // Standard output can take one stream of records only: an export and a product, or two products,
  // both given as '-', are refused.
  if (to_stdout > 1) return {"more than one output on standard output ('-')", nullptr};
  for (int k = 0; k < run.pictures.count; ++k) {
    const PictureRequest& r = run.pictures.items[k];
    if (picture_needs_depths(r.kind) && run.depth_count == 0)
      return {"the series picture needs a depth (use --depth):", r.name};
    names[n++] = r.name;
  }
  // By what the names reach, not how they are spelt (standard output: null).
  if (to_stdout > 0) names[n++] = nullptr;
  if (exporting(run.exported) && run.exported.format == ExportFormat::kNetcdf &&
      standard_stream_named(run.exported.path) != NamedStream::kNone)
    return {"NetCDF cannot be written to a standard stream:", run.exported.path};
  // series_names is 0 when no series files are made, so then every name is checked as a whole
  // file.
  const int series_names = run.series_files ? run.depth_count : 0;
  for (int k = 0; k < n; ++k)
    if (UsageError e = check_target(names[k], k >= series_names)) return e;
  // Each name is asked of the system once; the pairs are compared here.
  const FileIdentity profile = platform_file_identity(run.profile);
  std::vector<FileIdentity> reached(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const char* shown = names[k] != nullptr ? names[k] : "-";
    // "-" is standard output by its spelling, not a file of that name.
    const bool dash = names[k] != nullptr && std::strcmp(names[k], "-") == 0;
    reached[static_cast<std::size_t>(k)] = platform_file_identity(dash ? nullptr : names[k]);
    const FileIdentity& id = reached[static_cast<std::size_t>(k)];
    if (platform_same_identity(profile, id))
      return {"an output would overwrite the profile file:", shown};
    for (int j = 0; j < k; ++j)
      if (platform_same_identity(reached[static_cast<std::size_t>(j)], id))
        return {"two outputs write the same file:", shown};
  }
  return {};
}

// The codes start at 1000 so they never meet what getopt_long returns for the short options 'd',
// 'o', 'h', 'V' or its ':' and '?' results.
enum LongOnly {
  kFormat = 1000,
  kOutput,
  kNodes,
  kPlot,
  kThaw,
  kActiveLayer,
  kYearly,
  kPermafrost,
  kZaaThreshold,
  kMinCoverage,
  kDebug,
  kSite,
  kAttribute,
  kObservations,
  kScores,
  kMinDayCoverage,
  kTimeOffset,
  // The figure controls, in the order of FigureOption.
  kFigureFirst,
};

// The closing all-null entry ends the table for getopt_long. The figure options use kFigureFirst
// plus their FigureOption value, and the switch turns that back into the FigureOption.
const option kOptions[] = {
    {"depth", required_argument, nullptr, 'd'},
    {"out-dir", required_argument, nullptr, 'o'},
    {"format", required_argument, nullptr, kFormat},
    {"output", required_argument, nullptr, kOutput},
    {"nodes", no_argument, nullptr, kNodes},
    {"plot", required_argument, nullptr, kPlot},
    {"thaw", required_argument, nullptr, kThaw},
    {"active-layer", required_argument, nullptr, kActiveLayer},
    {"yearly", required_argument, nullptr, kYearly},
    {"site", required_argument, nullptr, kSite},
    {"attribute", required_argument, nullptr, kAttribute},
    {"plot-size", required_argument, nullptr, kFigureFirst + int(FigureOption::kSize)},
    {"plot-title", required_argument, nullptr, kFigureFirst + int(FigureOption::kTitle)},
    {"colour-range", required_argument, nullptr, kFigureFirst + int(FigureOption::kColourRange)},
    {"depth-range", required_argument, nullptr, kFigureFirst + int(FigureOption::kDepthRange)},
    {"time-range", required_argument, nullptr, kFigureFirst + int(FigureOption::kTimeRange)},
    {"trumpet-years", required_argument, nullptr, kFigureFirst + int(FigureOption::kTrumpetYears)},
    {"permafrost", required_argument, nullptr, kPermafrost},
    {"zaa-threshold", required_argument, nullptr, kZaaThreshold},
    {"min-coverage", required_argument, nullptr, kMinCoverage},
    {"observations", required_argument, nullptr, kObservations},
    {"scores", required_argument, nullptr, kScores},
    {"min-day-coverage", required_argument, nullptr, kMinDayCoverage},
    {"time-offset", required_argument, nullptr, kTimeOffset},
    {"debug", no_argument, nullptr, kDebug},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

CommandLine parse_command_line(int argc, char** argv, ScriptedRun* out) {
  ScriptedRun& run = *out;
  // The command line as typed, for the NetCDF history (the parsing below
  // reorders argv).
  run.exported.command = quoted_command_line(argc, argv);
  // Every refusal after parsing goes through here, so it leaves the function as a kUsageError
  // result, never printed here.
  auto refuse = [](const char* what, const char* arg) {
    return CommandLine{CommandLine::Action::kUsageError, {what, arg}};
  };
  const char* depth_args[kTargetDepthsMax];
  int depth_arg_count = 0;
  const char* out_dir = nullptr;
  const char* zaa_threshold = nullptr;
  const char* min_coverage = nullptr;
  const char* min_day_coverage = nullptr;
  const char* time_offset = nullptr;

  // The messages are ours (they name the argument as given); options and the
  // profile may come in any order.
  opterr = 0;
  // Setting optind to 0, rather than 1, makes GNU getopt reset its state completely, so a second
  // call of this function parses afresh.
  optind = 0;
  for (;;) {
    // optind before the call is the argv element that holds this option, kept so a message can
    // name it as typed.
    int seen = optind;
    // The leading ':' makes a missing value return ':' instead of '?'. GNU permutation moves the
    // non-options to the end, so the profile may stand anywhere.
    int c = getopt_long(argc, argv, ":d:o:hV", kOptions, nullptr);
    if (c == -1) break;
    // The index is clamped so that argv[argc] is never read even when optind has reached argc.
    const char* given = argv[seen < argc ? seen : argc - 1];
    switch (c) {
      case 'h':
        return {CommandLine::Action::kHelp, {}};
      case 'V':
        return {CommandLine::Action::kVersion, {}};
      case 'd':
        if (depth_arg_count == kTargetDepthsMax) return refuse("too many depths:", optarg);
        depth_args[depth_arg_count++] = optarg;
        break;
      case 'o':
        if (!*optarg) return refuse("empty folder name for", given);
        out_dir = optarg;
        break;
      case kFormat:
        if (!parse_export_format(optarg, &run.exported.format))
          return refuse("unknown format (text, csv, netcdf or gtnp):", optarg);
        run.exported.format_given = true;
        break;
      case kOutput:
        run.exported.output = optarg;
        break;
      case kNodes:
        run.exported.nodes = true;
        break;
      case kPlot:
        if (UsageError e = take_picture(optarg, &run)) return refuse(e.what, e.arg);
        break;
      case kThaw:
        if (UsageError e = set_product_name(run.products.thaw, optarg, "--thaw"))
          return refuse(e.what, e.arg);
        break;
      case kActiveLayer:
        if (UsageError e = set_product_name(run.products.active_layer, optarg, "--active-layer"))
          return refuse(e.what, e.arg);
        break;
      case kYearly:
        if (UsageError e = set_product_name(run.products.yearly, optarg, "--yearly"))
          return refuse(e.what, e.arg);
        break;
      case kSite:
        if (UsageError e = parse_site(optarg, &run.exported.netcdf)) return refuse(e.what, e.arg);
        break;
      case kAttribute:
        if (UsageError e = add_attribute(optarg, &run.exported.netcdf))
          return refuse(e.what, e.arg);
        break;
      case kFigureFirst + int(FigureOption::kSize):
      case kFigureFirst + int(FigureOption::kTitle):
      case kFigureFirst + int(FigureOption::kColourRange):
      case kFigureFirst + int(FigureOption::kDepthRange):
      case kFigureFirst + int(FigureOption::kTimeRange):
      case kFigureFirst + int(FigureOption::kTrumpetYears):
        if (UsageError e = parse_figure_option(static_cast<FigureOption>(c - kFigureFirst), optarg,
                                               &run.pictures.figure))
          return refuse(e.what, e.arg);
        break;
      case kPermafrost:
        if (UsageError e = set_product_name(run.products.permafrost, optarg, "--permafrost"))
          return refuse(e.what, e.arg);
        break;
      case kZaaThreshold:
        if (zaa_threshold) return refuse("option given twice:", "--zaa-threshold");
        zaa_threshold = optarg;
        break;
      case kMinCoverage:
        if (min_coverage) return refuse("option given twice:", "--min-coverage");
        min_coverage = optarg;
        break;
      case kObservations:
        if (UsageError e = set_product_name(run.observe.observations, optarg, "--observations"))
          return refuse(e.what, e.arg);
        break;
      case kScores:
        if (UsageError e = set_product_name(run.observe.scores, optarg, "--scores"))
          return refuse(e.what, e.arg);
        break;
      case kMinDayCoverage:
        if (min_day_coverage) return refuse("option given twice:", "--min-day-coverage");
        min_day_coverage = optarg;
        break;
      case kTimeOffset:
        if (time_offset) return refuse("option given twice:", "--time-offset");
        time_offset = optarg;
        break;
      case kDebug:
        run.debug = true;
        break;
      // The option without its value is the last argv element getopt_long consumed.
      case ':':
        return refuse("option needs a value:", argv[optind - 1]);
      // Here only '?' is expected, since every table entry has its own case.
      default:
        return refuse("unknown option", argv[optind - 1]);
    }
  }
  // After the loop the permuted argv holds exactly the non-options from optind on, and exactly one
  // is wanted.
  if (optind >= argc) return refuse("no profile file given", nullptr);
  // Worked case: "-d 0.1, 0.5 p.txt" leaves "0.1," as the depth argument and "0.5" and "p.txt" as
  // non-options. The trailing comma gives the clearer message, naming "0.5", before the general
  // one.
  if (optind + 1 < argc) {
    // -d 0.1, 0.5 p.txt: the shell split the list at the blank.
    for (int k = 0; k < depth_arg_count; ++k) {
      std::size_t n = std::strlen(depth_args[k]);
      if (n > 0 && depth_args[k][n - 1] == ',')
        return refuse("no spaces in a depth list:", argv[optind]);
    }
    return refuse("more than one profile file:", argv[optind + 1]);
  }
  run.profile = argv[optind];
  if (std::strlen(run.profile) > kScriptedNameMax)
    return refuse("file name too long:", run.profile);

  // The default is set before the option is read, so a run without --zaa-threshold still carries a
  // valid value.
  run.products.zaa_threshold_k = kZeroAmplitudeThresholdK;
  if (zaa_threshold) {
    if (!run.products.permafrost[0]) return refuse("--zaa-threshold needs --permafrost", nullptr);
    // Infinity and NaN are both refused, while 0 is accepted; the threshold is only allowed with
    // --permafrost, which uses it.
    double& k = run.products.zaa_threshold_k;
    // A range is never negative: 0 asks for a node without any variation.
    if (!parse_depth_text(zaa_threshold, std::strlen(zaa_threshold), &k) || !(k >= 0.0) ||
        k == std::numeric_limits<double>::infinity())
      return refuse("not a threshold in kelvin:", zaa_threshold);
  }
  // As with the threshold, the default is set first and an explicit share needs a product that
  // counts complete years.
  run.products.min_coverage = kDefaultMinCoverage;
  if (min_coverage) {
    const ProductFiles& f = run.products;
    if (!f.active_layer[0] && !f.yearly[0] && !f.permafrost[0])
      return refuse("--min-coverage needs --active-layer, --yearly or --permafrost", nullptr);
    double& share = run.products.min_coverage;
    if (!parse_depth_text(min_coverage, std::strlen(min_coverage), &share) || !(share >= 0.0) ||
        share > 1.0)
      return refuse("not a share between 0 and 1:", min_coverage);
  }
  if (UsageError e = settle_observe_options(min_day_coverage, time_offset, &run.observe))
    return refuse(e.what, e.arg);
  // A run needs something to make: a depth, --nodes, or one of the extras. Otherwise it would read
  // the profile and write nothing.
  bool exported = exporting(run.exported);
  bool extras =
      run.pictures.count > 0 || products_requested(run.products) || observing(run.observe);
  // --nodes alone is allowed here even without depths, matching the help text's "no --depth then".
  if (depth_arg_count == 0 && !run.exported.nodes && !extras)
    return refuse("no depth given (use --depth)", nullptr);
  for (int k = 0; k < depth_arg_count; ++k) {
    // The FILE test runs per argument before take_depths, so an exported run never records a
    // hand-given series name.
    if (exported && std::strchr(depth_args[k], ':'))
      return refuse("a depth's own FILE is for the text format (use --output):", depth_args[k]);
    if (UsageError e = take_depths(depth_args[k], &run)) return refuse(e.what, e.arg);
  }
  // The depths of the yearly statistics or a series picture make no depth
  // series files unless the text format is asked for by name.
  bool depths_used = run.products.yearly[0] != '\0';
  // Worked cases: "-d 0.5" alone has no depth user, so it makes series files. "--yearly y.csv -d
  // 0.5" has one and no format or own FILE, so it makes none. Adding --format text (given but not
  // exporting) or "-d 0.5:s.txt" makes them again.
  for (int k = 0; k < run.pictures.count; ++k)
    depths_used = depths_used || picture_needs_depths(run.pictures.items[k].kind);
  bool own_file = false;
  for (int k = 0; k < run.depth_count; ++k) own_file = own_file || run.depths[k].name[0] != '\0';
  // Series names are made only when series files will be written, so a depth used only by a
  // picture or the yearly file gets no name and no refusal for one.
  run.series_files = !exported && (run.exported.format_given || own_file || !depths_used);
  if (run.series_files)
    if (UsageError e = name_depths(run.profile, out_dir, &run)) return refuse(e.what, e.arg);
  // The limit is applied after naming, and only to series files. The refusal names the last -d
  // argument, since its depths pushed the count over.
  int file_limit = series_file_limit();
  if (run.series_files && run.depth_count > file_limit) {
    // Static so the message outlives the return, like item and shown above.
    static char what[120];
    std::snprintf(what, sizeof what,
                  "too many depth series files, at most %d here (open-file limit):", file_limit);
    return refuse(what, depth_args[depth_arg_count - 1]);
  }
  {
    // settle_export_options takes the depths as a plain array, so they are copied out of the
    // ScriptedDepth entries.
    double depths[kTargetDepthsMax];
    for (int k = 0; k < run.depth_count; ++k) depths[k] = run.depths[k].depth;
    if (UsageError e =
            settle_export_options(&run.exported, run.profile, out_dir, depths, run.depth_count))
      return refuse(e.what, e.arg);
  }
  // The output check runs last, because it needs the export path that settle_export_options fills
  // in and the series names made above.
  if (UsageError e = check_outputs(run)) return refuse(e.what, e.arg);
  run.out_dir = out_dir;
  return {CommandLine::Action::kRun, {}};
}

void run_command_line(int argc, char** argv) {
  // Static storage is zeroed before use, and the parse relies on that: empty product names mean
  // "not given yet", and counts start at 0.
  static ScriptedRun run;
  CommandLine c = parse_command_line(argc, argv, &run);
  switch (c.action) {
    case CommandLine::Action::kHelp:
      // show_help never returns, so control cannot fall into the version case; the same holds for
      // print_usage_error below.
      show_help();
    case CommandLine::Action::kVersion: {
      static const char version[] =
          "depthseries " DEPTHSERIES_VERSION "\nReads profiles: " DEPTHSERIES_BUILD_READS
          "\nWrites: " DEPTHSERIES_BUILD_WRITES "\n";
      write_text(StdStream::kOutput, version, sizeof version - 1);
      platform_exit(0);
    }
    case CommandLine::Action::kUsageError:
      print_usage_error(c.error.what, c.error.arg);
    case CommandLine::Action::kRun:
      break;
  }
  // Modules are loaded only after a successful parse and before any output is opened. A missing or
  // damaged one is reported with the usage status 3, as the help text's exit list says.
  if (const char* refusal = load_output_modules(run.exported.format == ExportFormat::kNetcdf,
                                                run.pictures.count > 0, &run.modules))
    print_usage_error(refusal, nullptr);
  run_scripted_pass(run);
}

}  // namespace depthseries
