#include "app/export/netcdf_writer.h"

#include <netcdf.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "profile/calendar.h"
#include "recordio/common/conditions.h"
#include "recordio/platform/platform.h"

namespace depthseries {

namespace {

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

}  // namespace

// The first failure is the one the user sees; what follows it is skipped.
void NetcdfWriter::check(int status, const char* what) {
  if (status == NC_NOERR || problem_) return;
  std::snprintf(note_, sizeof note_, "NetCDF library, %s: %s", what, nc_strerror(status));
  problem_ = {kCondWriteError, unit_, output_->name(), 0, note_};
}

void NetcdfWriter::put_text(int var, const char* name, const char* text) {
  check(nc_put_att_text(ncid_, var, name, std::strlen(text), text), name);
}

// The attributes of every depth or node variable beside its values.
void NetcdfWriter::define_values(const int* dims) {
  for (int v = 0; v < kValueCount; ++v) {
    const ValueVariable& d = kValueVariables[v];
    int id;
    check(nc_def_var(ncid_, d.name, NC_DOUBLE, 2, dims, &id), d.name);
    double fill = NC_FILL_DOUBLE;
    check(nc_put_att_double(ncid_, id, "_FillValue", NC_DOUBLE, 1, &fill), d.name);
    put_text(id, "long_name", d.long_name);
    if (d.standard_name) put_text(id, "standard_name", d.standard_name);
    if (d.units) put_text(id, "units", d.units);
    value_vars_[v] = id;
  }
  check(nc_def_var(ncid_, "ft_flag", NC_SHORT, 2, dims, &flag_var_), "ft_flag");
  short fill = NC_FILL_SHORT;
  check(nc_put_att_short(ncid_, flag_var_, "_FillValue", NC_SHORT, 1, &fill), "ft_flag");
  put_text(flag_var_, "long_name", "freeze/thaw flag");
  check(nc_put_att_short(ncid_, flag_var_, "flag_values", NC_SHORT, 3, kFlagValues), "flag_values");
  put_text(flag_var_, "flag_meanings", kFlagMeanings);
  put_text(flag_var_, "comment", kFlagComment);

  int class_dims[3] = {dims[0], dims[1], class_dim_};
  check(nc_def_var(ncid_, "uscs", NC_CHAR, 3, class_dims, &class_var_), "uscs");
  put_text(class_var_, "long_name", "soil class");
}

// Chunks along time, deflate: on every variable that has the time dimension.
void NetcdfWriter::compress(int var) {
  std::size_t chunks[3] = {chunk_steps_, width_, kSoilClassLength};
  check(nc_def_var_chunking(ncid_, var, NC_CHUNKED, chunks), "chunking");
  check(nc_def_var_deflate(ncid_, var, 1, 1, kDeflateLevel), "deflate");
}

void NetcdfWriter::define_common(const char* space_name, std::size_t width,
                                 const NetcdfSource& source) {
  width_ = width;
  chunk_steps_ = kChunkValues / width;
  if (chunk_steps_ > kChunkStepsMax) chunk_steps_ = kChunkStepsMax;
  std::size_t chunk = chunk_steps_ * width_;
  times_.assign(chunk_steps_, 0.0);
  for (std::vector<double>& v : values_) v.assign(chunk, 0.0);
  node_depths_.assign(chunk, 0.0);
  node_numbers_.assign(chunk, 0);
  flags_.assign(chunk, 0);
  classes_.assign(chunk * kSoilClassLength, '\0');
  check(nc_def_dim(ncid_, "time", NC_UNLIMITED, &time_dim_), "time");
  check(nc_def_dim(ncid_, space_name, width, &space_dim_), space_name);
  check(nc_def_dim(ncid_, "uscs_length", kSoilClassLength, &class_dim_), "uscs_length");

  put_text(NC_GLOBAL, "Conventions", "CF-1.10");
  // One profile at one place, sampled at fixed depths through time.
  put_text(NC_GLOBAL, "featureType", "timeSeriesProfile");
  put_text(NC_GLOBAL, "title",
           nodes_ ? "Soil state profile, every node" : "Depth series of a soil state profile");
  put_text(NC_GLOBAL, "source", source.path);
  put_text(NC_GLOBAL, "history", source.history);
  // The model's own words on the run, which no other attribute keeps.
  if (source.header_text && *source.header_text)
    put_text(NC_GLOBAL, "profile_header", source.header_text);

  check(nc_def_var(ncid_, "time", NC_DOUBLE, 1, &time_dim_, &time_var_), "time");
  put_text(time_var_, "standard_name", "time");
  put_text(time_var_, "long_name", "time");
  put_text(time_var_, "calendar", "proleptic_gregorian");
  put_text(time_var_, "axis", "T");
  check(nc_def_var_chunking(ncid_, time_var_, NC_CHUNKED, &chunk_steps_), "chunking");
}

void NetcdfWriter::put_depth_attributes(int var) {
  put_text(var, "standard_name", "depth");
  put_text(var, "long_name", "depth below the surface");
  put_text(var, "units", "m");
  put_text(var, "positive", "down");
}

// The site: a CF station, with its place when given.
void NetcdfWriter::define_site(int* latitude, int* longitude, int* station) {
  const NetcdfExtras& e = *extras_;
  check(nc_def_var(ncid_, "station", NC_STRING, 0, nullptr, station), "station");
  put_text(*station, "cf_role", "timeseries_id");
  put_text(*station, "long_name", "site name");
  if (!e.located) return;
  check(nc_def_var(ncid_, "latitude", NC_DOUBLE, 0, nullptr, latitude), "latitude");
  put_text(*latitude, "standard_name", "latitude");
  put_text(*latitude, "long_name", "latitude of the site");
  put_text(*latitude, "units", "degrees_north");
  check(nc_def_var(ncid_, "longitude", NC_DOUBLE, 0, nullptr, longitude), "longitude");
  put_text(*longitude, "standard_name", "longitude");
  put_text(*longitude, "long_name", "longitude of the site");
  put_text(*longitude, "units", "degrees_east");
  for (int v = 0; v < kValueCount; ++v)
    put_text(value_vars_[v], "coordinates", "time depth latitude longitude");
}

// The user's attributes last: they may replace any written above. Those of
// node_depth wait for it (only_var: the variable just defined); the command
// line has checked that every other variable named is in the file.
void NetcdfWriter::put_user_attributes(const char* only_var) {
  if (!extras_) return;
  for (int k = 0; k < extras_->attribute_count; ++k) {
    const UserAttribute& a = extras_->attributes[k];
    char var[NC_MAX_NAME + 1] = {}, name[NC_MAX_NAME + 1] = {};
    std::snprintf(var, sizeof var, "%.*s", static_cast<int>(a.var_length), a.text);
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(a.name_length),
                  a.text + a.var_length + 1);
    bool waits = !std::strcmp(var, kNodeDepthVariable);
    if (only_var ? std::strcmp(var, only_var) != 0 : waits) continue;
    int id = NC_GLOBAL;
    if (*var) check(nc_inq_varid(ncid_, var, &id), a.text);
    if (a.number_count > 0 && id != NC_GLOBAL) {
      // Numbers of the variable's own type, as CF readers compare them.
      nc_type type = NC_DOUBLE;
      check(nc_inq_vartype(ncid_, id, &type), a.text);
      check(nc_put_att_double(ncid_, id, name, type, static_cast<std::size_t>(a.number_count),
                              a.numbers),
            a.text);
      continue;
    }
    check(nc_put_att_text(ncid_, id, name, std::strlen(a.value), a.value), a.text);
  }
}

// The time units name the first step's year: written with the first step.
void NetcdfWriter::end_definitions() {
  char units[64];
  // A year before 0 with its sign ahead of four digits, as CF readers take it.
  std::snprintf(
      units, sizeof units,
      base_year_ < 0 ? "minutes since -%04d-01-01 00:00:00" : "minutes since %04d-01-01 00:00:00",
      base_year_ < 0 ? -base_year_ : base_year_);
  put_text(time_var_, "units", units);
  check(nc_put_att_int(ncid_, NC_GLOBAL, "freq_id", NC_INT, 1, &freq_id_), "freq_id");
  int latitude = -1, longitude = -1, station = -1;
  if (extras_ && extras_->site) define_site(&latitude, &longitude, &station);
  put_user_attributes(nullptr);
  check(nc_enddef(ncid_), "end of definitions");
  defining_ = false;
  if (station >= 0) {
    const char* name = extras_->site_name;
    check(nc_put_var_string(ncid_, station, &name), "station");
  }
  if (latitude >= 0) {
    check(nc_put_var_double(ncid_, latitude, &extras_->latitude), "latitude");
    check(nc_put_var_double(ncid_, longitude, &extras_->longitude), "longitude");
  }
}

void NetcdfWriter::write_chunk() {
  if (filled_ == 0) return;
  std::size_t start[3] = {written_, 0, 0};
  std::size_t count[3] = {filled_, width_, kSoilClassLength};
  check(nc_put_vara_double(ncid_, time_var_, start, count, times_.data()), "time");
  for (int v = 0; v < kValueCount; ++v)
    check(nc_put_vara_double(ncid_, value_vars_[v], start, count, values_[v].data()),
          kValueVariables[v].name);
  check(nc_put_vara_short(ncid_, flag_var_, start, count, flags_.data()), "ft_flag");
  check(nc_put_vara_text(ncid_, class_var_, start, count, classes_.data()), "uscs");
  if (nodes_) {
    if (depths_vary_)
      check(nc_put_vara_double(ncid_, node_depth_var_, start, count, node_depths_.data()),
            "node_depth");
    check(nc_put_vara_int(ncid_, node_var_, start, count, node_numbers_.data()), "node_number");
  }
  written_ += filled_;
  filled_ = 0;
}

OutputProblem NetcdfWriter::open(OutputFile* output, int unit) {
  unit_ = unit;
  defining_ = true;
  output_ = output;
  // The library writes the file by the temporary's name, which the output
  // file made (exclusively) and holds.
  // The library's cache need hold no more than the chunks written at once.
  check(nc_set_chunk_cache(kChunkValues * sizeof(double) * 2, 7, 0.75f), "chunk cache");
  int status = nc_create(output_->write_name(), NC_NETCDF4 | NC_CLOBBER, &ncid_);
  if (status != NC_NOERR && !problem_) {
    // The library words a refused open its own way (no descriptor left comes
    // out as "Permission denied"): the open the system refuses, when it does.
    PlatformHandle probe = kNoHandle;
    if (int error = platform_open_stream(output_->write_name(), &probe)) {
      problem_ = output_->refused(error);
      return problem_;
    }
    (void)platform_close(probe);
  }
  check(status, "create");
  return problem_;
}

OutputProblem NetcdfWriter::define_depths(const double* depths, int count,
                                          const NetcdfSource& source) {
  if (problem_) return problem_;
  nodes_ = false;
  define_common("depth", static_cast<std::size_t>(count), source);
  check(nc_def_var(ncid_, "depth", NC_DOUBLE, 1, &space_dim_, &depth_var_), "depth");
  put_depth_attributes(depth_var_);
  put_text(depth_var_, "axis", "Z");
  int dims[2] = {time_dim_, space_dim_};
  define_values(dims);
  for (int v = 0; v < kValueCount; ++v) compress(value_vars_[v]);
  compress(flag_var_);
  compress(class_var_);
  check(nc_enddef(ncid_), "definitions");
  check(nc_put_var_double(ncid_, depth_var_, depths), "depth");
  check(nc_redef(ncid_), "definitions");
  return problem_;
}

OutputProblem NetcdfWriter::define_nodes(int node_count, const NetcdfSource& source) {
  if (problem_) return problem_;
  nodes_ = true;
  define_common("depth", static_cast<std::size_t>(node_count), source);
  int dims[2] = {time_dim_, space_dim_};
  // The coordinate's values come with the first step.
  check(nc_def_var(ncid_, "depth", NC_DOUBLE, 1, &space_dim_, &depth_var_), "depth");
  put_depth_attributes(depth_var_);
  put_text(depth_var_, "axis", "Z");
  put_text(depth_var_, "comment", "node depths of the profile (the same at every step)");
  check(nc_def_var(ncid_, "node_number", NC_INT, 2, dims, &node_var_), "node_number");
  put_text(node_var_, "long_name", "node number");
  define_values(dims);
  compress(node_var_);
  for (int v = 0; v < kValueCount; ++v) compress(value_vars_[v]);
  compress(flag_var_);
  compress(class_var_);
  return problem_;
}

// A later step's node depths differ from the first's: from here on each
// step's are written to node_depth(time, depth), and the steps already in
// the file, which had the first step's, get those.
void NetcdfWriter::depths_begin_to_vary() {
  depths_vary_ = true;
  check(nc_redef(ncid_), "definitions");
  int dims[2] = {time_dim_, space_dim_};
  check(nc_def_var(ncid_, kNodeDepthVariable, NC_DOUBLE, 2, dims, &node_depth_var_), "node_depth");
  double fill = NC_FILL_DOUBLE;
  check(nc_put_att_double(ncid_, node_depth_var_, "_FillValue", NC_DOUBLE, 1, &fill), "node_depth");
  put_depth_attributes(node_depth_var_);
  put_text(node_depth_var_, "long_name", "depth of the node at each time step");
  compress(node_depth_var_);
  put_text(depth_var_, "comment",
           "node depths of the first time step; they change later: node_depth holds each "
           "step's");
  put_text(NC_GLOBAL, "node_depths",
           "vary between time steps: the depth coordinate holds the first step's, "
           "node_depth(time, depth) each step's");
  put_user_attributes(kNodeDepthVariable);
  check(nc_enddef(ncid_), "end of definitions");
  std::vector<double> rows(chunk_steps_ * width_);
  for (std::size_t k = 0; k < rows.size(); ++k) rows[k] = first_depths_[k % width_];
  for (std::size_t at = 0; at < written_; at += chunk_steps_) {
    std::size_t n = written_ - at < chunk_steps_ ? written_ - at : chunk_steps_;
    std::size_t start[2] = {at, 0}, count[2] = {n, width_};
    check(nc_put_vara_double(ncid_, node_depth_var_, start, count, rows.data()), "node_depth");
  }
}

// The step's time (minutes from the start of the first step's year) and its
// slot in the buffers.
std::size_t NetcdfWriter::begin_step(const NodeRow& first) {
  if (defining_) {
    base_year_ = first.year;
    end_definitions();
  }
  if (filled_ == chunk_steps_) write_chunk();
  times_[filled_] = static_cast<double>(minutes_since_year_start(
      base_year_, first.year, first.day_of_year, first.hour, first.minute));
  return filled_++;
}

template <typename Place>
void NetcdfWriter::store_place(std::size_t at, const Place& p) {
  values_[0][at] = p.grtemp;
  values_[1][at] = p.water;
  values_[2][at] = p.ice;
  values_[3][at] = p.water_ice;
  values_[4][at] = p.vapour;
  flags_[at] = static_cast<unsigned char>(p.ft_flag);
  std::memcpy(&classes_[at * kSoilClassLength], p.uscs, kSoilClassLength);
}

OutputProblem NetcdfWriter::put_depth_step(const NodeRow& first, const DepthSample* samples,
                                           const bool* found) {
  if (problem_) return problem_;
  std::size_t at = begin_step(first) * width_;
  for (std::size_t k = 0; k < width_; ++k, ++at) {
    const DepthSample& s = samples[k];
    if (!found[k]) {
      for (int v = 0; v < kValueCount; ++v) values_[v][at] = NC_FILL_DOUBLE;
      flags_[at] = NC_FILL_SHORT;
      std::memset(&classes_[at * kSoilClassLength], 0, kSoilClassLength);
      continue;
    }
    store_place(at, s);
  }
  return problem_;
}

OutputProblem NetcdfWriter::put_node_step(const ProfileBlock& block) {
  if (problem_) return problem_;
  bool first = defining_;
  std::size_t at = begin_step(block.rows[1]) * width_;
  if (first) {
    first_depths_.resize(width_);
    for (std::size_t i = 0; i < width_; ++i) first_depths_[i] = block.rows[i + 1].depth;
    check(nc_put_var_double(ncid_, depth_var_, first_depths_.data()), "depth");
  } else if (!depths_vary_) {
    for (std::size_t i = 0; i < width_; ++i)
      if (block.rows[i + 1].depth != first_depths_[i]) {
        depths_begin_to_vary();
        break;
      }
  }
  for (std::size_t i = 1; i <= width_; ++i, ++at) {
    const NodeRow& r = block.rows[i];
    node_depths_[at] = r.depth;
    node_numbers_[at] = r.node_no;
    store_place(at, r);
  }
  return problem_;
}

void NetcdfWriter::describe(const ProfileHeader& header, const NetcdfExtras& extras) {
  freq_id_ = header.freq_id;
  extras_ = &extras;
}

OutputProblem NetcdfWriter::close() {
  if (problem_) return problem_;
  // A profile without a time step still names a base year.
  if (defining_) end_definitions();
  write_chunk();
  // Errors of the last writes may surface only here, as the library flushes.
  check(nc_close(ncid_), "close");
  if (problem_) return problem_;
  // The run's commit puts it in place.
  return output_->finish();
}

}  // namespace depthseries
