#include "app/export/netcdf_writer.h"

#include <netcdf.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/output/csv_fields.h"
#include "app/output/output_file.h"
#include "recordio/channel/open_refusal.h"
#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"
#include "recordio/platform/platform.h"

namespace depthseries {

namespace {

struct ValueVariable {
  const char* name;
  const char* long_name;
  const char* standard_name;  // nullptr: none fits
  const char* units;          // nullptr: the model's own, not stated in the profile
};

constexpr int kValueCount = 5;
constexpr ValueVariable kValueVariables[kValueCount] = {
    {"temperature", "ground temperature", "soil_temperature", "K"},
    {"water", "water content", nullptr, nullptr},
    {"ice", "ice content", nullptr, nullptr},
    {"water_ice", "water plus ice content", nullptr, nullptr},
    {"vapour", "vapour content", nullptr, nullptr},
};

constexpr short kFlagValues[] = {kFlagFrozen, kFlagPartiallyFrozen, kFlagThawed};
constexpr const char kFlagMeanings[] = "frozen partially_frozen thawed";
constexpr const char kFlagComment[] =
    "character code of the profile's freeze/thaw flag: 70 F, 80 P, 84 T; any other "
    "character keeps its own code";

// A chunk holds at most this many values of one variable (128 KiB of
// doubles): a few hundred time steps of the depths, or a few steps of every
// node. Whole chunks are gathered here and written at once.
constexpr std::size_t kChunkValues = 16384;
constexpr std::size_t kChunkStepsMax = 1024;
constexpr int kDeflateLevel = 1;
constexpr std::size_t kSoilClassLength = 2;

struct File {
  OutputFile* output;
  int ncid;
  int unit;
  char shown[kOutputNameMax];
  bool nodes;
  bool defining;
  int time_dim, space_dim, class_dim;
  int time_var, depth_var, node_var, flag_var, class_var;
  int value_vars[kValueCount];
  // Node mode: the first step's node depths (the coordinate), and whether a
  // later step's differ (then node_depth_var holds each step's).
  std::vector<double> first_depths;
  bool depths_vary;
  int node_depth_var;
  std::int32_t freq_id;
  const NetcdfExtras* extras;
  std::size_t width;        // depths or nodes
  std::size_t chunk_steps;  // time steps per chunk
  std::size_t filled;       // steps gathered, not yet written
  std::size_t written;      // steps in the file
};

File file;
double times[kChunkStepsMax];
double values[kValueCount][kChunkValues];
double node_depths[kChunkValues];
int node_numbers[kChunkValues];
short flags[kChunkValues];
char classes[kChunkValues * kSoilClassLength];

void check(int status, const char* what) {
  if (status == NC_NOERR) return;
  char note[512];
  std::snprintf(note, sizeof note, "NetCDF library, %s: %s", what, nc_strerror(status));
  raise_severe_with_note(kCondWriteError, file.unit, file.shown, note);
}

void put_text(int var, const char* name, const char* text) {
  check(nc_put_att_text(file.ncid, var, name, std::strlen(text), text), name);
}

// The attributes of every depth or node variable beside its values.
void define_values(const int* dims) {
  for (int v = 0; v < kValueCount; ++v) {
    const ValueVariable& d = kValueVariables[v];
    int id;
    check(nc_def_var(file.ncid, d.name, NC_DOUBLE, 2, dims, &id), d.name);
    double fill = NC_FILL_DOUBLE;
    check(nc_put_att_double(file.ncid, id, "_FillValue", NC_DOUBLE, 1, &fill), d.name);
    put_text(id, "long_name", d.long_name);
    if (d.standard_name) put_text(id, "standard_name", d.standard_name);
    if (d.units) put_text(id, "units", d.units);
    file.value_vars[v] = id;
  }
  check(nc_def_var(file.ncid, "ft_flag", NC_SHORT, 2, dims, &file.flag_var), "ft_flag");
  short fill = NC_FILL_SHORT;
  check(nc_put_att_short(file.ncid, file.flag_var, "_FillValue", NC_SHORT, 1, &fill), "ft_flag");
  put_text(file.flag_var, "long_name", "freeze/thaw flag");
  check(nc_put_att_short(file.ncid, file.flag_var, "flag_values", NC_SHORT, 3, kFlagValues),
        "flag_values");
  put_text(file.flag_var, "flag_meanings", kFlagMeanings);
  put_text(file.flag_var, "comment", kFlagComment);

  int class_dims[3] = {dims[0], dims[1], file.class_dim};
  check(nc_def_var(file.ncid, "uscs", NC_CHAR, 3, class_dims, &file.class_var), "uscs");
  put_text(file.class_var, "long_name", "soil class");
}

// Chunks along time, deflate: on every variable that has the time dimension.
void compress(int var) {
  std::size_t chunks[3] = {file.chunk_steps, file.width, kSoilClassLength};
  check(nc_def_var_chunking(file.ncid, var, NC_CHUNKED, chunks), "chunking");
  check(nc_def_var_deflate(file.ncid, var, 1, 1, kDeflateLevel), "deflate");
}

void define_common(const char* space_name, std::size_t width, const char* source,
                   const char* history) {
  file.width = width;
  file.chunk_steps = kChunkValues / width;
  if (file.chunk_steps > kChunkStepsMax) file.chunk_steps = kChunkStepsMax;
  check(nc_def_dim(file.ncid, "time", NC_UNLIMITED, &file.time_dim), "time");
  check(nc_def_dim(file.ncid, space_name, width, &file.space_dim), space_name);
  check(nc_def_dim(file.ncid, "uscs_length", kSoilClassLength, &file.class_dim), "uscs_length");

  put_text(NC_GLOBAL, "Conventions", "CF-1.10");
  // One profile at one place, sampled at fixed depths through time.
  put_text(NC_GLOBAL, "featureType", "timeSeriesProfile");
  put_text(NC_GLOBAL, "title",
           file.nodes ? "Soil state profile, every node" : "Depth series of a soil state profile");
  put_text(NC_GLOBAL, "source", source);
  put_text(NC_GLOBAL, "history", history);

  check(nc_def_var(file.ncid, "time", NC_DOUBLE, 1, &file.time_dim, &file.time_var), "time");
  put_text(file.time_var, "standard_name", "time");
  put_text(file.time_var, "long_name", "time");
  put_text(file.time_var, "calendar", "proleptic_gregorian");
  put_text(file.time_var, "axis", "T");
  check(nc_def_var_chunking(file.ncid, file.time_var, NC_CHUNKED, &file.chunk_steps), "chunking");
}

void put_depth_attributes(int var) {
  put_text(var, "standard_name", "depth");
  put_text(var, "long_name", "depth below the surface");
  put_text(var, "units", "m");
  put_text(var, "positive", "down");
}

// The site: a CF station, with its place when given.
void define_site(const NetcdfExtras& e, int* latitude, int* longitude, int* station) {
  check(nc_def_var(file.ncid, "station", NC_STRING, 0, nullptr, station), "station");
  put_text(*station, "cf_role", "timeseries_id");
  put_text(*station, "long_name", "site name");
  if (!e.located) return;
  check(nc_def_var(file.ncid, "latitude", NC_DOUBLE, 0, nullptr, latitude), "latitude");
  put_text(*latitude, "standard_name", "latitude");
  put_text(*latitude, "long_name", "latitude of the site");
  put_text(*latitude, "units", "degrees_north");
  check(nc_def_var(file.ncid, "longitude", NC_DOUBLE, 0, nullptr, longitude), "longitude");
  put_text(*longitude, "standard_name", "longitude");
  put_text(*longitude, "long_name", "longitude of the site");
  put_text(*longitude, "units", "degrees_east");
  for (int v = 0; v < kValueCount; ++v)
    put_text(file.value_vars[v], "coordinates", "time depth latitude longitude");
}

// The user's attributes last: they may replace any written above.
void put_user_attributes(const NetcdfExtras& e) {
  for (int k = 0; k < e.attribute_count; ++k) {
    const UserAttribute& a = e.attributes[k];
    char var[NC_MAX_NAME + 1] = {}, name[NC_MAX_NAME + 1] = {};
    std::snprintf(var, sizeof var, "%.*s", static_cast<int>(a.var_length), a.text);
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(a.name_length),
                  a.text + a.var_length + 1);
    int id = NC_GLOBAL;
    if (*var) check(nc_inq_varid(file.ncid, var, &id), a.text);
    check(nc_put_att_text(file.ncid, id, name, std::strlen(a.value), a.value), a.text);
  }
}

// The time units name the first step's year: written with the first step.
void end_definitions(int base_year) {
  char units[64];
  // A year before 0 with its sign ahead of four digits, as CF readers take it.
  std::snprintf(
      units, sizeof units,
      base_year < 0 ? "minutes since -%04d-01-01 00:00:00" : "minutes since %04d-01-01 00:00:00",
      base_year < 0 ? -base_year : base_year);
  put_text(file.time_var, "units", units);
  check(nc_put_att_int(file.ncid, NC_GLOBAL, "freq_id", NC_INT, 1, &file.freq_id), "freq_id");
  int latitude = -1, longitude = -1, station = -1;
  if (file.extras && file.extras->site) define_site(*file.extras, &latitude, &longitude, &station);
  if (file.extras) put_user_attributes(*file.extras);
  check(nc_enddef(file.ncid), "end of definitions");
  file.defining = false;
  if (station >= 0) {
    const char* name = file.extras->site_name;
    check(nc_put_var_string(file.ncid, station, &name), "station");
  }
  if (latitude >= 0) {
    check(nc_put_var_double(file.ncid, latitude, &file.extras->latitude), "latitude");
    check(nc_put_var_double(file.ncid, longitude, &file.extras->longitude), "longitude");
  }
}

void write_chunk() {
  if (file.filled == 0) return;
  std::size_t start[3] = {file.written, 0, 0};
  std::size_t count[3] = {file.filled, file.width, kSoilClassLength};
  int ncid = file.ncid;
  check(nc_put_vara_double(ncid, file.time_var, start, count, times), "time");
  for (int v = 0; v < kValueCount; ++v)
    check(nc_put_vara_double(ncid, file.value_vars[v], start, count, values[v]),
          kValueVariables[v].name);
  check(nc_put_vara_short(ncid, file.flag_var, start, count, flags), "ft_flag");
  check(nc_put_vara_text(ncid, file.class_var, start, count, classes), "uscs");
  if (file.nodes) {
    if (file.depths_vary)
      check(nc_put_vara_double(ncid, file.node_depth_var, start, count, node_depths), "node_depth");
    check(nc_put_vara_int(ncid, file.node_var, start, count, node_numbers), "node_number");
  }
  file.written += file.filled;
  file.filled = 0;
}

}  // namespace

void netcdf_open(OutputFile* output, int unit) {
  file = File{};
  file.unit = unit;
  file.defining = true;
  std::snprintf(file.shown, sizeof file.shown, "%s", output->name());
  file.output = output;
  // The library's cache need hold no more than the chunks written at once.
  check(nc_set_chunk_cache(kChunkValues * sizeof(double) * 2, 7, 0.75f), "chunk cache");
  check(nc_create(output->write_name(), NC_NETCDF4 | NC_CLOBBER, &file.ncid), "create");
}

void netcdf_define_depths(const double* depths, int count, const char* source,
                          const char* history) {
  file.nodes = false;
  define_common("depth", static_cast<std::size_t>(count), source, history);
  check(nc_def_var(file.ncid, "depth", NC_DOUBLE, 1, &file.space_dim, &file.depth_var), "depth");
  put_depth_attributes(file.depth_var);
  put_text(file.depth_var, "axis", "Z");
  int dims[2] = {file.time_dim, file.space_dim};
  define_values(dims);
  for (int v = 0; v < kValueCount; ++v) compress(file.value_vars[v]);
  compress(file.flag_var);
  compress(file.class_var);
  check(nc_enddef(file.ncid), "definitions");
  check(nc_put_var_double(file.ncid, file.depth_var, depths), "depth");
  check(nc_redef(file.ncid), "definitions");
}

void netcdf_define_nodes(int node_count, const char* source, const char* history) {
  file.nodes = true;
  define_common("depth", static_cast<std::size_t>(node_count), source, history);
  int dims[2] = {file.time_dim, file.space_dim};
  // The coordinate's values come with the first step.
  check(nc_def_var(file.ncid, "depth", NC_DOUBLE, 1, &file.space_dim, &file.depth_var), "depth");
  put_depth_attributes(file.depth_var);
  put_text(file.depth_var, "axis", "Z");
  put_text(file.depth_var, "comment", "node depths of the profile (the same at every step)");
  check(nc_def_var(file.ncid, "node_number", NC_INT, 2, dims, &file.node_var), "node_number");
  put_text(file.node_var, "long_name", "node number");
  define_values(dims);
  compress(file.node_var);
  for (int v = 0; v < kValueCount; ++v) compress(file.value_vars[v]);
  compress(file.flag_var);
  compress(file.class_var);
}

namespace {

// A later step's node depths differ from the first's: from here on each
// step's are written to node_depth(time, depth), and the steps already in
// the file, which had the first step's, get those.
void depths_begin_to_vary() {
  file.depths_vary = true;
  int ncid = file.ncid;
  check(nc_redef(ncid), "definitions");
  int dims[2] = {file.time_dim, file.space_dim};
  check(nc_def_var(ncid, "node_depth", NC_DOUBLE, 2, dims, &file.node_depth_var), "node_depth");
  double fill = NC_FILL_DOUBLE;
  check(nc_put_att_double(ncid, file.node_depth_var, "_FillValue", NC_DOUBLE, 1, &fill),
        "node_depth");
  put_depth_attributes(file.node_depth_var);
  put_text(file.node_depth_var, "long_name", "depth of the node at each time step");
  compress(file.node_depth_var);
  put_text(file.depth_var, "comment",
           "node depths of the first time step; they change later: node_depth holds each "
           "step's");
  put_text(NC_GLOBAL, "node_depths",
           "vary between time steps: the depth coordinate holds the first step's, "
           "node_depth(time, depth) each step's");
  check(nc_enddef(ncid), "end of definitions");
  std::vector<double> rows(file.chunk_steps * file.width);
  for (std::size_t k = 0; k < rows.size(); ++k) rows[k] = file.first_depths[k % file.width];
  for (std::size_t at = 0; at < file.written; at += file.chunk_steps) {
    std::size_t n = file.written - at < file.chunk_steps ? file.written - at : file.chunk_steps;
    std::size_t start[2] = {at, 0}, count[2] = {n, file.width};
    check(nc_put_vara_double(ncid, file.node_depth_var, start, count, rows.data()), "node_depth");
  }
}

// The step's time (minutes from the start of the first step's year) and its
// slot in the buffers.
std::size_t begin_step(const NodeRow& first) {
  static int base_year;
  if (file.defining) {
    base_year = first.year;
    end_definitions(base_year);
  }
  if (file.filled == file.chunk_steps) write_chunk();
  times[file.filled] = static_cast<double>(
      minutes_since_year_start(base_year, first.year, first.day_of_year, first.hour, first.minute));
  return file.filled++;
}

}  // namespace

void netcdf_put_depth_step(const NodeRow& first, const DepthSample* samples, const bool* found) {
  std::size_t at = begin_step(first) * file.width;
  for (std::size_t k = 0; k < file.width; ++k, ++at) {
    const DepthSample& s = samples[k];
    if (!found[k]) {
      for (int v = 0; v < kValueCount; ++v) values[v][at] = NC_FILL_DOUBLE;
      flags[at] = NC_FILL_SHORT;
      std::memset(classes + at * kSoilClassLength, 0, kSoilClassLength);
      continue;
    }
    values[0][at] = s.grtemp;
    values[1][at] = s.water;
    values[2][at] = s.ice;
    values[3][at] = s.water_ice;
    values[4][at] = s.vapour;
    flags[at] = static_cast<unsigned char>(s.ft_flag);
    std::memcpy(classes + at * kSoilClassLength, s.uscs, kSoilClassLength);
  }
}

void netcdf_put_node_step(const ProfileBlock& block) {
  bool first = file.defining;
  std::size_t at = begin_step(block.rows[1]) * file.width;
  if (first) {
    file.first_depths.resize(file.width);
    for (std::size_t i = 0; i < file.width; ++i) file.first_depths[i] = block.rows[i + 1].depth;
    check(nc_put_var_double(file.ncid, file.depth_var, file.first_depths.data()), "depth");
  } else if (!file.depths_vary) {
    for (std::size_t i = 0; i < file.width; ++i)
      if (block.rows[i + 1].depth != file.first_depths[i]) {
        depths_begin_to_vary();
        break;
      }
  }
  for (std::size_t i = 1; i <= file.width; ++i, ++at) {
    const NodeRow& r = block.rows[i];
    node_depths[at] = r.depth;
    node_numbers[at] = r.node_no;
    values[0][at] = r.grtemp;
    values[1][at] = r.water;
    values[2][at] = r.ice;
    values[3][at] = r.water_ice;
    values[4][at] = r.vapour;
    flags[at] = static_cast<unsigned char>(r.ft_flag);
    std::memcpy(classes + at * kSoilClassLength, r.uscs, kSoilClassLength);
  }
}

void netcdf_describe(const ProfileHeader& header, const NetcdfExtras& extras) {
  file.freq_id = header.freq_id;
  file.extras = &extras;
}

void netcdf_close() {
  // A profile without a time step still names a base year.
  if (file.defining) end_definitions(1970);
  write_chunk();
  // Errors of the last writes may surface only here, as the library flushes.
  check(nc_close(file.ncid), "close");
  if (OutputProblem p = file.output->finish()) raise_output_problem(p);
}

}  // namespace depthseries
