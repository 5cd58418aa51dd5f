#include "app/command_line.h"

#include <cstdio>
#include <cstring>

#include "app/scripted_pass.h"
#include "recordio/input/input.h"
#include "recordio/output/output.h"
#include "recordio/platform/platform.h"

using namespace depthseries;

#ifndef DEPTHSERIES_VERSION
#define DEPTHSERIES_VERSION "1.0.0"
#endif

namespace {

constexpr const char USAGE_TEXT[] =
    "Usage: depthseries [OPTION]... PROFILE\n"
    "       depthseries\n"
    "Write the depth series of a soil-state profile file at every given depth,\n"
    "reading the profile file once. Without arguments, ask at the console.\n"
    "\n"
    "Options:\n"
    "  -d, --depth DEPTH[:FILE]  extract the series at DEPTH metres into FILE;\n"
    "                            without FILE into STEM_DEPTHm.txt, where STEM is\n"
    "                            the profile file's name without its extension\n"
    "                            and DEPTH has three decimals (soil_0.500m.txt);\n"
    "                            give it once per depth\n"
    "  -o, --out-dir DIR         put the made file names in DIR (default: the\n"
    "                            current folder); a FILE is taken as given\n"
    "  -h, --help                show this help and exit\n"
    "  -V, --version             show the version and exit\n"
    "\n"
    "DEPTH is read as a depth typed at the console: 0.5, .5, 5e-1 and 5d-1 agree.\n"
    "Every file holds the same bytes as the console dialogue writes for its depth.\n"
    "\n"
    "Exit status:\n"
    "  0    every depth series file was written\n"
    "  3    the command line is wrong; no file was opened\n"
    "  N    the run ended on condition N, named on standard error (for example\n"
    "       29 file not found, 64 input conversion error in a profile row)\n"
    "  130  interrupted (1: break key, 2: terminal closed)\n"
    "\n"
    "The file formats and the conditions are described in README.md.\n";

void write_text(StdStream which, const char* text, std::size_t n) {
  // Nothing useful can be done when the help text itself cannot be written.
  (void)platform_write(platform_std_stream(which), text, n);
}

[[noreturn]] void usage_error(const char* what, const char* arg) {
  char line[600];
  int n = std::snprintf(line, sizeof line,
                        "depthseries: %s%s%s%s\nTry 'depthseries --help' for more information.\n",
                        what, arg ? " '" : "", arg ? arg : "", arg ? "'" : "");
  if (n < 0) n = 0;
  if (static_cast<std::size_t>(n) >= sizeof line) n = sizeof line - 1;
  write_text(StdStream::kError, line, static_cast<std::size_t>(n));
  platform_exit(USAGE_ERROR_STATUS);
}

// The value of an option: "--depth X", "--depth=X", "-d X" or "-dX".
const char* option_value(int argc, char** argv, int* i, const char* shortname,
                         const char* longname) {
  const char* a = argv[*i];
  std::size_t ln = std::strlen(longname);
  if (!std::strcmp(a, shortname) || !std::strcmp(a, longname)) {
    if (*i + 1 >= argc) usage_error("option needs a value:", a);
    return argv[++*i];
  }
  if (!std::strncmp(a, longname, ln) && a[ln] == '=') return a + ln + 1;
  if (!std::strncmp(a, shortname, 2) && a[2] != '\0') return a + 2;
  return nullptr;
}

// A depth text by the console's free-form rules; it must give a value. A null
// value or a slash leaves the item as it was, which two different starting
// values reveal.
double parse_depth(const char* text, std::size_t n, const char* whole) {
  double a = 0.0;
  double b = 1.0;
  if (n == 0 || convert_free_form(text, n, &a) != 0) usage_error("not a depth:", whole);
  (void)convert_free_form(text, n, &b);
  if (a == 0.0 && b == 1.0) usage_error("not a depth:", whole);
  return a;
}

// STEM_DEPTHm.txt from the profile file's name and the depth.
void made_name(const char* profile, double depth, const char* out_dir, char* out,
               std::size_t cap, const char* whole) {
  const char* base = std::strrchr(profile, '/');
  base = base ? base + 1 : profile;
  std::size_t stem = std::strlen(base);
  const char* dot = std::strrchr(base, '.');
  if (dot && dot != base) stem = static_cast<std::size_t>(dot - base);
  char field[400];
  int w = edit_fixed(depth, sizeof field - 1, 3, field);
  int lead = 0;
  while (lead < w && field[lead] == ' ') ++lead;
  if (field[lead] == '*' || field[lead + 1] == 'N' || field[lead + 1] == 'I')
    usage_error("depth cannot name a file:", whole);
  int n;
  if (out_dir)
    n = std::snprintf(out, cap, "%s%s%.*s_%.*sm.txt", out_dir,
                      out_dir[0] && out_dir[std::strlen(out_dir) - 1] != '/' ? "/" : "",
                      static_cast<int>(stem), base, w - lead, field + lead);
  else
    n = std::snprintf(out, cap, "%.*s_%.*sm.txt", static_cast<int>(stem), base, w - lead,
                      field + lead);
  if (n < 0 || static_cast<std::size_t>(n) >= cap) usage_error("file name too long for", whole);
}

}  // namespace

void run_command_line(int argc, char** argv) {
  static ScriptedDepth depths[kScriptedDepthsMax];
  const char* depth_args[kScriptedDepthsMax];
  int depth_count = 0;
  const char* out_dir = nullptr;
  const char* profile = nullptr;
  bool options_done = false;

  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* v = nullptr;
    if (options_done || a[0] != '-' || a[1] == '\0') {
      if (profile) usage_error("more than one profile file:", a);
      profile = a;
    } else if (!std::strcmp(a, "--")) {
      options_done = true;
    } else if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
      write_text(StdStream::kOutput, USAGE_TEXT, sizeof USAGE_TEXT - 1);
      platform_exit(0);
    } else if (!std::strcmp(a, "-V") || !std::strcmp(a, "--version")) {
      static const char version[] = "depthseries " DEPTHSERIES_VERSION "\n";
      write_text(StdStream::kOutput, version, sizeof version - 1);
      platform_exit(0);
    } else if ((v = option_value(argc, argv, &i, "-d", "--depth"))) {
      if (depth_count == kScriptedDepthsMax) usage_error("too many depths, at most 64:", v);
      depth_args[depth_count++] = v;
    } else if ((v = option_value(argc, argv, &i, "-o", "--out-dir"))) {
      if (!*v) usage_error("empty folder name for", a);
      out_dir = v;
    } else {
      usage_error("unknown option", a);
    }
  }
  if (!profile) usage_error("no profile file given", nullptr);
  if (depth_count == 0) usage_error("no depth given (use --depth)", nullptr);
  if (std::strlen(profile) > kScriptedNameMax) usage_error("file name too long:", profile);

  for (int k = 0; k < depth_count; ++k) {
    const char* arg = depth_args[k];
    const char* colon = std::strchr(arg, ':');
    std::size_t n = colon ? static_cast<std::size_t>(colon - arg) : std::strlen(arg);
    ScriptedDepth& d = depths[k];
    d.depth = parse_depth(arg, n, arg);
    if (colon) {
      if (colon[1] == '\0') usage_error("empty file name in", arg);
      if (std::strlen(colon + 1) > kScriptedNameMax) usage_error("file name too long in", arg);
      std::snprintf(d.name, sizeof d.name, "%s", colon + 1);
    } else {
      made_name(profile, d.depth, out_dir, d.name, kScriptedNameMax + 1, arg);
    }
    for (int j = 0; j < k; ++j)
      if (!std::strcmp(depths[j].name, d.name)) usage_error("two depths write the same file:", d.name);
    if (!std::strcmp(profile, d.name)) usage_error("a depth would overwrite the profile file:", d.name);
  }
  run_scripted_pass(profile, depths, depth_count);
}
