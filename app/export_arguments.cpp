/*
 * Turns the export options of the command line into ExportOptions and NetcdfExtras and checks
 * them. parse_export_format, parse_site and add_attribute each take one option's text as it comes.
 * settle_export_options runs once all options are read, because the format, the depths and --nodes
 * decide which combinations, attributes and output paths are allowed. The attribute variables and
 * values are checked only there, since which variables the NetCDF file has depends on the settled
 * form. quoted_command_line stands apart and rebuilds argv as shell text.
 */
#include "app/export_arguments.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/depth_text.h"
#include "app/export/netcdf_variables.h"
#include "app/output/made_name.h"

namespace depthseries {

namespace {

// A latitude or longitude up to the next comma: one number in the forms
// every other number of the command line takes (no hexadecimal, no inf).
bool coordinate(const char* text, double limit, double* out) {
  // Only the text up to the next comma is parsed, so the latitude of "X,68.5,18.8" is read from
  // "68.5,18.8" as 68.5. The limit is inclusive, so 90 and -180 pass.
  const char* comma = std::strchr(text, ',');
  std::size_t n = comma ? static_cast<std::size_t>(comma - text) : std::strlen(text);
  return parse_depth_text(text, n, out) && std::isfinite(*out) && std::fabs(*out) <= limit;
}

// A NetCDF name: a letter or underscore, then letters, digits, '_', '.', '-'.
bool netcdf_name(const char* text, std::size_t n) {
  if (n == 0) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char c = text[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    bool other = (c >= '0' && c <= '9') || c == '.' || c == '-';
    // A digit, '.' or '-' passes only after the first character, so "1a" and "-x" are refused
    // while "a1" and "_x.y-z" pass; an empty name already failed above.
    if (!letter && !(i > 0 && other)) return false;
  }
  return true;
}

// The numbers of an attribute that holds them, in the console's number forms
// and separated by commas or blanks, as the variable's type can hold them.
bool attribute_numbers(UserAttribute* a, int count) {
  // The variable's value kind decides the range check below: short and int variables take only
  // whole numbers within their magnitude limits, and other kinds take any finite number.
  const NetcdfValueKind kind = netcdf_value_kind(a->text, a->var_length);
  const char* p = a->value;
  a->number_count = 0;
  for (;;) {
    while (*p == ' ' || *p == ',') ++p;
    if (*p == '\0') break;
    const char* start = p;
    while (*p != '\0' && *p != ' ' && *p != ',') ++p;
    double x = 0.0;
    // Checking the count before parsing refuses an extra number at once, so "1 2 3" fails for a
    // count of two.
    if (a->number_count == count ||
        !parse_depth_text(start, static_cast<std::size_t>(p - start), &x) || !std::isfinite(x))
      return false;
    double limit = kind == NetcdfValueKind::kShort ? 32767.0
                   : kind == NetcdfValueKind::kInt ? 2147483647.0
                                                   : 0.0;
    if (limit > 0.0 && (x != std::trunc(x) || std::fabs(x) > limit)) return false;
    // Adding 0.0 turns a negative zero into a positive one, so "-0" is stored as 0.
    a->numbers[a->number_count++] = x + 0.0;
  }
  // Equal numbers pass; "1,5" passes and "5,1" fails.
  return a->number_count == count && !(a->numbers[1] < a->numbers[0]);
}

// Characters a shell leaves as they are, so an argument made only of these needs no quotes.
bool shell_plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("_-+=.,/:@%", c) != nullptr;
}

// An attribute that may be set, with its numbers taken where it holds them.
UsageError check_attribute_value(UserAttribute* a) {
  // The text is VAR:NAME=VALUE, so NAME starts one past the variable's length, after the colon;
  // for a global attribute var_length is 0 and NAME starts at the second character.
  const char* name = a->text + a->var_length + 1;
  if (const char* why = netcdf_attribute_refusal(a->text, a->var_length, name, a->name_length))
    return {why, a->text};
  int count = netcdf_numeric_attribute(name, a->name_length);
  // Numbers are taken only for a numeric attribute on a variable; a global one, with var_length 0,
  // keeps its value as text.
  if (count > 0 && a->var_length > 0 && !attribute_numbers(a, count))
    return {"attribute needs two numbers of its variable's type, the least first:", a->text};
  return {};
}

// Every attribute names a variable the file of this form will have (a
// misspelt one is a usage error now, not a failed write at the end), and
// leaves the meaning of the values as the file states it.
UsageError check_attribute_variables(ExportOptions* o) {
  NetcdfExtras& e = o->netcdf;
  for (int k = 0; k < e.attribute_count; ++k) {
    UserAttribute& a = e.attributes[k];
    // A global attribute needs no variable and goes straight to the value check.
    if (a.var_length == 0 || netcdf_has_variable(a.text, a.var_length, o->nodes, e)) {
      if (UsageError error = check_attribute_value(&a)) return error;
      continue;
    }
    // Static because the returned UsageError keeps a pointer to this text after the function
    // returns; each call overwrites it.
    static char what[400];  // the usage error shows it
    char names[300];
    netcdf_variable_names(o->nodes, e, names, sizeof names);
    std::snprintf(what, sizeof what, "no such variable in the NetCDF file (%s):", names);
    return {what, a.text};
  }
  return {};
}

}  // namespace

// The comparison is exact and case-sensitive, so "CSV" is refused.
bool parse_export_format(const char* text, ExportFormat* out) {
  static constexpr struct {
    const char* name;
    ExportFormat format;
  } kFormats[] = {{"text", ExportFormat::kText},
                  {"csv", ExportFormat::kCsv},
                  {"netcdf", ExportFormat::kNetcdf},
                  {"gtnp", ExportFormat::kGtnp}};
  for (const auto& f : kFormats)
    if (!std::strcmp(text, f.name)) {
      *out = f.format;
      return true;
    }
  return false;
}

UsageError parse_site(const char* value, NetcdfExtras* out) {
  const char* comma = std::strchr(value, ',');
  std::size_t n = comma ? static_cast<std::size_t>(comma - value) : std::strlen(value);
  // An empty name, as in ",1,2" or "", is refused before anything in out is changed.
  if (n == 0) return {"site needs NAME[,LATITUDE,LONGITUDE]:", value};
  if (n > kSiteNameMax) return {"site name longer than 200 characters:", value};
  std::memcpy(out->site_name, value, n);
  out->site_name[n] = '\0';
  // The name is stored and located cleared before the coordinates are read, so a failing
  // coordinate leaves a named site with no location.
  out->site = true;
  out->located = false;
  if (!comma) return {};
  const char* second = std::strchr(comma + 1, ',');
  // Exactly three comma-separated parts are accepted: a missing second comma, or a further comma
  // after the longitude, is an error. Example: "X,68.5,18.8" sets latitude 68.5 and longitude
  // 18.8, while "X,95,0" fails the latitude limit.
  if (!second || !coordinate(comma + 1, 90.0, &out->latitude) ||
      !coordinate(second + 1, 180.0, &out->longitude) || std::strchr(second + 1, ','))
    return {"site needs NAME,LATITUDE,LONGITUDE in degrees north and east:", value};
  out->located = true;
  return {};
}

UsageError add_attribute(const char* value, NetcdfExtras* out) {
  const char* colon = std::strchr(value, ':');
  // The '=' is searched only after the colon, so the value may hold further colons and '=' signs.
  // Example: "temp:units=K" gives var_length 4, name_length 5 and value "K"; ":title=a=b" gives a
  // global attribute with value "a=b".
  const char* equals = colon ? std::strchr(colon, '=') : nullptr;
  if (!colon || !equals)
    return {"attribute needs VAR:NAME=VALUE (:NAME=VALUE for the file):", value};
  UserAttribute a{value, static_cast<std::size_t>(colon - value),
                  static_cast<std::size_t>(equals - colon - 1), equals + 1};
  // An empty VAR is allowed and makes the attribute global, but an empty NAME fails netcdf_name.
  if ((a.var_length && !netcdf_name(value, a.var_length)) || !netcdf_name(colon + 1, a.name_length))
    return {"attribute needs NetCDF names for VAR and NAME:", value};
  // Checked after the name checks, so a malformed attribute reports its form even when the list is
  // full.
  if (out->attribute_count == kUserAttributesMax)
    return {"too many attributes (at most 32):", value};
  out->attributes[out->attribute_count++] = a;
  return {};
}

UsageError settle_export_options(ExportOptions* o, const char* profile, const char* out_dir,
                                 const double* depths, int depth_count) {
  // --nodes is settled first, so the format checks below see netcdf even when --format was not
  // given.
  if (o->nodes) {
    if (o->format_given && o->format != ExportFormat::kNetcdf)
      return {"--nodes writes the NetCDF format only (--format netcdf)", nullptr};
    if (depth_count > 0) return {"--nodes writes every node and takes no --depth", nullptr};
    o->format = ExportFormat::kNetcdf;
  }
  bool extras = o->netcdf.site || o->netcdf.attribute_count > 0;
  // The text format returns here, before the attribute, depth and path checks, since it takes no
  // --output.
  if (o->format == ExportFormat::kText) {
    if (o->output) return {"--output needs --format csv or --format netcdf", nullptr};
    if (extras)
      return {"--site and --attribute are for the NetCDF file (--format netcdf)", nullptr};
    return {};
  }
  if (o->format == ExportFormat::kNetcdf && !netcdf_available())
    return {"the netcdf format is not available in this build (csv is)", nullptr};
  if (o->format != ExportFormat::kNetcdf && extras)
    return {"--site and --attribute are for the NetCDF file (--format netcdf)", nullptr};
  // Runs only once the format is known to be netcdf or another file format, because the file's
  // variables depend on that form.
  if (UsageError e = check_attribute_variables(o)) return e;

  // Every pair is compared exactly, so a depth listed twice with the same value fails whatever its
  // spelling.
  for (int k = 0; k < depth_count; ++k)
    for (int j = 0; j < k; ++j)
      if (depths[j] == depths[k]) return {"depth given twice", nullptr};
  if (o->output && !*o->output) return {"empty file name for --output", o->output};
  // "-" selects standard output and skips building a path.
  if (o->output && !std::strcmp(o->output, "-")) {
    if (o->format == ExportFormat::kNetcdf)
      return {"NetCDF cannot go to standard output:", o->output};
    o->to_stdout = true;
    return {};
  }
  // Without --output the path is made from the profile's name and out_dir, with .nc for netcdf and
  // .csv for the other file formats.
  if (o->output) {
    if (std::strlen(o->output) > kExportNameMax) return {"file name too long:", o->output};
    std::snprintf(o->path, sizeof o->path, "%s", o->output);
  } else if (!made_output_name(o->path, sizeof o->path, profile, out_dir,
                               o->format == ExportFormat::kNetcdf ? ".nc" : ".csv")) {
    return {"file name too long for", profile};
  }
  // Compares the path text with the profile's name as given, character for character.
  if (!std::strcmp(o->path, profile))
    return {"the output would overwrite the profile file:", o->path};
  return {};
}

std::string quoted_command_line(int argc, char* const* argv) {
  std::string out;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) out += ' ';
    const char* a = argv[i];
    // An empty argument starts as not plain, so it is written as '' and still counts as an
    // argument.
    bool plain = *a != '\0';
    for (const char* p = a; *p; ++p) plain = plain && shell_plain(*p);
    if (plain) {
      out += a;
      continue;
    }
    out += '\'';
    for (const char* p = a; *p; ++p) {
      // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
      // 'it'\''s'.
      if (*p == '\'')
        out += "'\\''";
      else
        out += *p;
    }
    out += '\'';
  }
  return out;
}

}  // namespace depthseries
