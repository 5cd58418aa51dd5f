// The CSV and NetCDF formats end to end: the real program as a child process
// on the example profile, its files read back with strtod, the NetCDF library,
// ncdump and cdo, and compared with the depth search run here on the same
// profile rows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netcdf.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/output/csv_fields.h"
#include "profile/depth_search.h"
#include "profile/profile_reader.h"
#include "tests/support/e2e_support.h"
#include "tests/support/profile_reference.h"
#include "tests/support/tool_check.h"

using namespace depthseries;

namespace {

// EXAMPLES_DIR is a string literal macro joined to the file name at compile time.
const std::string kExample = EXAMPLES_DIR "/soil_profile.txt";

// The example profile as the program's own row conversion reads it.
struct Profile {
  int node_count = 0;
  std::vector<ProfileBlock> blocks;
};

// Reads the example once, on the first call, into a function-local static that every later call
// shares. The node count is the four characters at offset 24 of the first line. Blocks start at
// the fourth line and are node_count lines each. A trailing partial block is dropped by the loop
// condition.
const Profile& example_profile() {
  static Profile p = [] {
    Profile r;
    std::ifstream in(kExample, std::ios::binary);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
      // Dropping a trailing CR makes a CRLF file read the same as an LF one.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    r.node_count = std::stoi(lines[0].substr(24, 4));
    // One accelerator starts unlearnt and is passed to every row conversion in turn across all
    // blocks.
    RowAccelerator learnt = unlearnt_row_accelerator();
    for (std::size_t i = 3; i + r.node_count <= lines.size(); i += r.node_count) {
      r.blocks.emplace_back();
      // Rows are stored from index 1 to node_count, matching node numbers counted from 1. Index 0
      // is never filled here.
      for (int k = 1; k <= r.node_count; ++k) {
        std::string row = lines[i + k - 1];
        // Short lines are padded with blanks, so every row handed to convert_node_row has the full
        // kProfileLineLength.
        row.resize(kProfileLineLength, ' ');
        convert_node_row(row.c_str(), &r.blocks.back().rows[k], &learnt);
      }
    }
    return r;
  }();
  return p;
}

// The field text the CSV writer would produce for v, used as the expected depth column.
std::string shortest(double v) {
  char out[depthseries::kCsvRealMax];
  return std::string(out, depthseries::format_shortest_real(out, v));
}

// The ISO time text the CSV writer would produce, used as the expected time column.
std::string iso_time(int year, int day, int hour, int minute) {
  char out[depthseries::kCsvTimeMax];
  return std::string(out, depthseries::format_iso_time(out, year, day, hour, minute));
}

// A bitwise comparison, so 0.0 and -0.0 differ and a NaN equals itself, unlike with ==.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// RFC 4180 records: fields split at commas outside quotes, "" inside quotes.
std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  // Starts with one record holding one empty field. A comma outside quotes opens a new field; an
  // LF outside quotes opens a new record. A CR is kept as text. For example, a,"b""" followed by
  // LF gives one record {"a", "b\""}.
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one quote character; a single quote closes the
      // quoted part.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        records.back().back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        records.back().back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      records.back().emplace_back();
    } else if (c == '\n') {
      records.emplace_back(1);
    } else {
      records.back().back() += c;
    }
  }
  // Text ending in LF leaves a last record of one empty field. That record is checked and then
  // dropped, so a missing final LF shows up as a failure.
  EXPECT_EQ(records.back(), std::vector<std::string>(1)) << "the last record ends in LF";
  records.pop_back();
  return records;
}

// A NetCDF file opened for reading; every call checked.
class NcFile {
 public:
  // A failed open is recorded as a test failure, not thrown, so the test carries on and its later
  // checks report too.
  explicit NcFile(const std::string& path) {
    EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id_), NC_NOERR) << path;
  }
  ~NcFile() { nc_close(id_); }
  // Returns -1 after a failed check when the variable is missing.
  int var(const char* name) const {
    int v = -1;
    EXPECT_EQ(nc_inq_varid(id_, name, &v), NC_NOERR) << name;
    return v;
  }
  // Returns 0 when the dimension is missing, because n starts at 0 and the failed lookup is
  // already reported.
  std::size_t dim(const char* name) const {
    int d;
    std::size_t n = 0;
    EXPECT_EQ(nc_inq_dimid(id_, name, &d), NC_NOERR) << name;
    nc_inq_dimlen(id_, d, &n);
    return n;
  }
  // nc_get_var_double fills the whole variable, so n must be the variable's total element count.
  // For a time by depth variable that is nt * nd.
  std::vector<double> doubles(const char* name, std::size_t n) const {
    std::vector<double> v(n);
    EXPECT_EQ(nc_get_var_double(id_, var(name), v.data()), NC_NOERR) << name;
    return v;
  }
  std::vector<short> shorts(const char* name, std::size_t n) const {
    std::vector<short> v(n);
    EXPECT_EQ(nc_get_var_short(id_, var(name), v.data()), NC_NOERR) << name;
    return v;
  }
  std::vector<int> ints(const char* name, std::size_t n) const {
    std::vector<int> v(n);
    EXPECT_EQ(nc_get_var_int(id_, var(name), v.data()), NC_NOERR) << name;
    return v;
  }
  std::string chars(const char* name, std::size_t n) const {
    // The string is filled with '?' first, so any byte the library does not write stays visible in
    // a comparison.
    std::string v(n, '?');
    EXPECT_EQ(nc_get_var_text(id_, var(name), v.data()), NC_NOERR) << name;
    return v;
  }
  std::string text_attribute(const char* var_name, const char* att) const {
    int v = var_name ? var(var_name) : NC_GLOBAL;
    std::size_t n = 0;
    if (nc_inq_attlen(id_, v, att, &n) != NC_NOERR) return "<none>";
    std::string s(n, '\0');
    nc_get_att_text(id_, v, att, s.data());
    return s;
  }
  int id() const { return id_; }

 private:
  int id_ = -1;
};

// Each test gets its own temporary folder. run starts the program there with stdin from
// StdinSource::null(), so outputs named by default or by relative paths land in that folder.
class ExportFiles : public ::testing::Test {
 protected:
  TempDir dir;
  ChildResult run(const std::vector<std::string>& args) {
    ChildResult r = run_child(program_argv(args), StdinSource::null(), dir.path());
    return r;
  }
  // Files in the folder: nothing half-written or temporary may stay.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string());
    // Sorted, so comparisons do not depend on the order the directory lists its entries.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Depths as a user would type them, including "0" and exponent form. "5" lies below the profile
// and is never bracketed.
const std::vector<std::string> kDepthTexts = {"0.1", "0", "0.033", "5e-1", "0.61", "5"};

// The same depths are written as CSV, as NetCDF, and as CSV to standard output. Every CSV field
// and NetCDF value is then checked bitwise against find_depth_sample run on the same rows in this
// process.
TEST_F(ExportFiles, CsvAndNetcdfHoldTheInterpolatedDoublesBitForBit) {
  std::vector<std::string> args = {"--format", "csv"};
  for (const std::string& d : kDepthTexts) args.insert(args.end(), {"-d", d});
  args.push_back(kExample);
  ChildResult r = run(args);
  ASSERT_EQ(r.status, 4) << r.err;  // 5 m lies below the profile
  // args[1] is the value after --format, so only the format changes between the runs.
  args[1] = "netcdf";
  r = run(args);
  ASSERT_EQ(r.status, 4) << r.err;  // 5 m lies below the profile
  args[1] = "csv";
  // The inserted options go before the last argument, which is the profile path.
  args.insert(args.end() - 1, {"--output", "-"});
  ChildResult to_stdout = run(args);
  ASSERT_EQ(to_stdout.status, 4) << to_stdout.err;
  // The standard-output run must create no file, so exactly the two default-named files remain.
  EXPECT_EQ(files(), (std::vector<std::string>{"soil_profile.csv", "soil_profile.nc"}));
  std::string csv_text = read_file(dir.file("soil_profile.csv"));
  EXPECT_EQ(to_stdout.out, csv_text);

  const Profile& p = example_profile();
  ASSERT_EQ(p.blocks.size(), 72u);
  std::vector<double> depths;
  for (const std::string& d : kDepthTexts) depths.push_back(std::strtod(d.c_str(), nullptr));
  // nd is 6 and nt is 72 here.
  const std::size_t nd = depths.size(), nt = p.blocks.size();

  auto records = parse_csv(csv_text);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(csv_text.substr(0, csv_text.find('\n')),
            "time,depth_m,uscs,temperature_K,water,ice,water_ice,vapour,ft_flag");
  // next starts at 1 to skip the header record. bracketed counts the depths found across all
  // steps.
  std::size_t next = 1, bracketed = 0;

  NcFile nc(dir.file("soil_profile.nc"));
  ASSERT_EQ(nc.dim("time"), nt);
  ASSERT_EQ(nc.dim("depth"), nd);
  std::vector<double> time = nc.doubles("time", nt), nc_depth = nc.doubles("depth", nd);
  const char* value_names[] = {"temperature", "water", "ice", "water_ice", "vapour"};
  std::vector<double> values[5];
  // NetCDF values are time-major: the value for step t and depth k sits at t * nd + k.
  for (int v = 0; v < 5; ++v) values[v] = nc.doubles(value_names[v], nt * nd);
  std::vector<short> flags = nc.shorts("ft_flag", nt * nd);
  // uscs is stored as two characters per element, hence the factor 2.
  std::string classes = nc.chars("uscs", nt * nd * 2);
  for (std::size_t k = 0; k < nd; ++k) EXPECT_TRUE(same_bits(nc_depth[k], depths[k]));

  for (std::size_t t = 0; t < nt; ++t) {
    const NodeRow& first = p.blocks[t].rows[1];
    // Each step's time is the minutes since 2008 of the step's first row.
    EXPECT_EQ(time[t], static_cast<double>(depthseries::minutes_since_year_start(
                           2008, first.year, first.day_of_year, first.hour, first.minute)));
    for (std::size_t k = 0; k < nd; ++k) {
      DepthSample s;
      // find_depth_sample takes a non-const block, so the shared profile is cast for the call.
      bool found =
          find_depth_sample(const_cast<ProfileBlock&>(p.blocks[t]), p.node_count, depths[k], &s);
      std::size_t at = t * nd + k;
      const double expected[] = {s.grtemp, s.water, s.ice, s.water_ice, s.vapour};
      // An unbracketed depth holds the library's default fill values in NetCDF: NC_FILL_DOUBLE,
      // NC_FILL_SHORT, and two NUL characters for uscs.
      for (int v = 0; v < 5; ++v)
        EXPECT_TRUE(same_bits(values[v][at], found ? expected[v] : NC_FILL_DOUBLE))
            << value_names[v] << " step " << t << " depth " << depths[k];
      // The flag character goes through unsigned char, so it becomes a non-negative short as the
      // file stores it.
      EXPECT_EQ(flags[at], found ? static_cast<unsigned char>(s.ft_flag) : NC_FILL_SHORT);
      EXPECT_EQ(classes.substr(at * 2, 2), found ? std::string(s.uscs, 2) : std::string(2, '\0'));
      // CSV has no record for an unbracketed depth, so only found depths advance through the
      // records.
      if (!found) continue;
      ++bracketed;
      // Per time step, the depths in the order given.
      ASSERT_LT(next, records.size());
      const std::vector<std::string>& f = records[next++];
      ASSERT_EQ(f.size(), 9u);
      EXPECT_EQ(f[0], iso_time(s.year, s.day_of_year, s.hour, s.minute));
      EXPECT_EQ(f[1], shortest(depths[k]));
      EXPECT_EQ(f[2], std::string(s.uscs, 2));
      for (int v = 0; v < 5; ++v)
        EXPECT_TRUE(same_bits(std::strtod(f[3 + v].c_str(), nullptr), expected[v]))
            << f[3 + v] << " step " << t;
      EXPECT_EQ(f[8], std::string(1, s.ft_flag));
    }
  }
  // Every CSV record after the header must match a found depth, with none left over.
  EXPECT_EQ(next, records.size());
  // Every depth but 5 m is bracketed at every step.
  EXPECT_EQ(bracketed, nt * (nd - 1));
  // Step 0's depths occupy records 1 to 5 in the order given, so record 4 is the fourth depth,
  // typed 5e-1.
  EXPECT_EQ(records[1][1], "0.1");
  EXPECT_EQ(records[4][1], "0.5");  // 5e-1 as its shortest text
}

// In the nodes form, every row of every block is written as read, with the depth coordinate taken
// from the first block's rows.
TEST_F(ExportFiles, NodesHoldEveryRowAsRead) {
  ChildResult r = run({"--nodes", "--output", "all.nc", kExample});
  ASSERT_EQ(r.status, 0) << r.err;
  const Profile& p = example_profile();
  const std::size_t nt = p.blocks.size(), nn = static_cast<std::size_t>(p.node_count);
  NcFile nc(dir.file("all.nc"));
  ASSERT_EQ(nc.dim("time"), nt);
  ASSERT_EQ(nc.dim("depth"), nn);
  // The node depths never change: one coordinate, no per-step copy.
  std::vector<double> depth = nc.doubles("depth", nn);
  for (std::size_t n = 0; n < nn; ++n)
    EXPECT_TRUE(same_bits(depth[n], p.blocks[0].rows[n + 1].depth)) << n;
  int absent;
  // With constant node depths, no per-step node_depth variable exists.
  EXPECT_NE(nc_inq_varid(nc.id(), "node_depth", &absent), NC_NOERR);
  const char* names[] = {"depth", "temperature", "water", "ice", "water_ice", "vapour"};
  std::vector<double> values[6];
  // Index 0 is depth, which is one-dimensional and was read above, so only indices 1 to 5 are read
  // as time by node arrays.
  for (int v = 1; v < 6; ++v) values[v] = nc.doubles(names[v], nt * nn);
  std::vector<int> numbers = nc.ints("node_number", nt * nn);
  std::vector<short> flags = nc.shorts("ft_flag", nt * nn);
  std::string classes = nc.chars("uscs", nt * nn * 2);
  for (std::size_t t = 0; t < nt; ++t)
    for (std::size_t n = 0; n < nn; ++n) {
      const NodeRow& row = p.blocks[t].rows[n + 1];
      const double expected[] = {row.depth, row.grtemp,    row.water,
                                 row.ice,   row.water_ice, row.vapour};
      // Time-major, as in the depth form: step t, node n sits at t * nn + n.
      std::size_t at = t * nn + n;
      for (int v = 1; v < 6; ++v)
        EXPECT_TRUE(same_bits(values[v][at], expected[v])) << names[v] << " " << t << " " << n;
      EXPECT_EQ(numbers[at], row.node_no);
      EXPECT_EQ(flags[at], row.ft_flag);
      EXPECT_EQ(classes.substr(at * 2, 2), std::string(row.uscs, 2));
    }
}

// ncdump -h with the two run-dependent attributes (the profile's absolute
// path, the time and command line of the run) masked.
std::string masked_header(const std::string& ncdump_out) {
  // The source regex masks any text. The history regex requires a time made of digits, T, colons,
  // Z and dashes, then ": " and the command.
  std::string s =
      std::regex_replace(ncdump_out, std::regex(R"(:source = ".*" ;)"), ":source = \"...\" ;");
  s = std::regex_replace(s, std::regex(R"(:history = "[0-9T:Z-]+: [^"]*" ;)"),
                         ":history = \"...\" ;");
  return s;
}

// Each case's output name is the second-to-last argument once the profile path is pushed, and its
// ncdump -h header is compared with a stored CDL file.
TEST_F(ExportFiles, NcdumpShowsTheExpectedHeader) {
  if (std::string why = missing_tools({{"ncdump", "netcdf-bin"}}); !why.empty())
    GTEST_SKIP() << why;
  struct Case {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"-d", "0.1", "-d", "0.5", "-d", "5", "--format", "netcdf", "--output", "depths.nc"},
       EXPORT_TEST_DIR "/expected_depths.cdl"},
      {{"--nodes", "--output", "nodes.nc"}, EXPORT_TEST_DIR "/expected_nodes.cdl"},
  };
  for (Case& c : cases) {
    c.args.push_back(kExample);
    ChildResult r = run(c.args);
    // 0 for the nodes case, 4 for the depth case.
    ASSERT_TRUE(r.status == 0 || r.status == 4) << r.err;  // 4: 5 m is not bracketed
    std::string file = c.args[c.args.size() - 2];
    ChildResult dump = run_child({"ncdump", "-h", dir.file(file)}, StdinSource::null());
    ASSERT_EQ(dump.status, 0) << dump.err;
    std::string got = masked_header(dump.out);
    // The file's name appears as the dataset's name on the first line.
    got = std::regex_replace(got, std::regex("^netcdf [a-z]+ \\{"), "netcdf NAME {");
    EXPECT_EQ(got, read_file(c.expected)) << got;
    std::string history = NcFile(dir.file(file)).text_attribute(nullptr, "history");
    // History must start with a UTC time in the form YYYY-MM-DDThh:mm:ssZ and end with the profile
    // path.
    EXPECT_TRUE(
        std::regex_match(history, std::regex("20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-9:]{8}Z: "
                                             ".*depthseries.* " +
                                             kExample)))
        << history;
  }
}

// The attributes that CF-aware readers go by, checked against the rules
// they follow: coordinates, units, flags, fill values of the variable's type.
TEST_F(ExportFiles, AttributesFollowTheCfConventions) {
  // Both 0.25 m and 0.5 m are bracketed, so the run ends with status 0.
  ChildResult r = run({"--format", "netcdf", "-d", "0.25", "-d", "0.5", kExample});
  ASSERT_EQ(r.status, 0) << r.err;
  NcFile nc(dir.file("soil_profile.nc"));
  EXPECT_EQ(nc.text_attribute(nullptr, "Conventions"), "CF-1.10");
  EXPECT_EQ(nc.text_attribute(nullptr, "source"), kExample);
  EXPECT_EQ(nc.text_attribute("time", "units"), "minutes since 2008-01-01 00:00:00");
  EXPECT_EQ(nc.text_attribute("time", "calendar"), "proleptic_gregorian");
  EXPECT_EQ(nc.text_attribute("depth", "units"), "m");
  EXPECT_EQ(nc.text_attribute("depth", "positive"), "down");
  EXPECT_EQ(nc.text_attribute("depth", "axis"), "Z");
  EXPECT_EQ(nc.text_attribute("temperature", "standard_name"), "soil_temperature");
  EXPECT_EQ(nc.text_attribute("temperature", "units"), "K");
  int unlimited = -1, time_dim = -1;
  // Time must be the file's unlimited dimension.
  nc_inq_unlimdim(nc.id(), &unlimited);
  nc_inq_dimid(nc.id(), "time", &time_dim);
  EXPECT_EQ(unlimited, time_dim);

  int nvars = 0;
  nc_inq_nvars(nc.id(), &nvars);
  // Every variable needs a long_name. Any fill value must be a single value of the variable's own
  // type.
  for (int v = 0; v < nvars; ++v) {
    char name[NC_MAX_NAME + 1];
    nc_type type;
    int ndims, dims[NC_MAX_VAR_DIMS], natts;
    nc_inq_var(nc.id(), v, name, &type, &ndims, dims, &natts);
    SCOPED_TRACE(name);
    EXPECT_NE(nc.text_attribute(name, "long_name"), "<none>");
    // A fill value has the variable's own type.
    nc_type fill_type;
    std::size_t fill_len;
    if (nc_inq_att(nc.id(), v, "_FillValue", &fill_type, &fill_len) == NC_NOERR) {
      EXPECT_EQ(fill_type, type);
      EXPECT_EQ(fill_len, 1u);
    }
    // Every variable over time is chunked along time and compressed.
    if (ndims >= 2 && dims[0] == time_dim) {
      int storage;
      std::size_t chunks[NC_MAX_VAR_DIMS];
      nc_inq_var_chunking(nc.id(), v, &storage, chunks);
      EXPECT_EQ(storage, NC_CHUNKED);
      // More than one step per chunk along time.
      EXPECT_GT(chunks[0], 1u);
      int shuffle, deflate, level;
      nc_inq_var_deflate(nc.id(), v, &shuffle, &deflate, &level);
      EXPECT_EQ(deflate, 1);
    }
  }
  // As many flag values as meanings, of the flag variable's type.
  std::string meanings = nc.text_attribute("ft_flag", "flag_meanings");
  std::istringstream words(meanings);
  std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
  nc_type type;
  std::size_t n;
  ASSERT_EQ(nc_inq_att(nc.id(), nc.var("ft_flag"), "flag_values", &type, &n), NC_NOERR);
  EXPECT_EQ(type, NC_SHORT);
  EXPECT_EQ(n, w.size());
  // The three flag values must be the character codes of F, P and T, in the same order as the
  // meanings.
  short values[3];
  nc_get_att_short(nc.id(), nc.var("ft_flag"), "flag_values", values);
  EXPECT_EQ(std::vector<short>(values, values + 3), (std::vector<short>{'F', 'P', 'T'}));
  EXPECT_EQ(w, (std::vector<std::string>{"frozen", "partially_frozen", "thawed"}));
}

// When a later step's node depths differ, each step's are kept beside the
// first step's coordinate, and the file says so.
TEST_F(ExportFiles, NodesWhoseDepthsChangeKeepEachStepsDepths) {
  // The second block copies the first at hour 7 with the second node moved to 0.3 m, so node
  // depths change between steps.
  std::vector<RowText> rows = example_rows(), later = example_rows();
  for (RowText& r : later) r.hour = "7";
  later[1].depth = "0.3";
  rows.insert(rows.end(), later.begin(), later.end());
  write_file(dir.file("p.txt"), profile_text(3, 15, rows));
  ChildResult r = run({"--nodes", "--output", "v.nc", "p.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  NcFile nc(dir.file("v.nc"));
  // Three nodes give three depth values. node_depth holds three per step for two steps, six in
  // all.
  std::vector<double> first = nc.doubles("depth", 3), each = nc.doubles("node_depth", 6);
  EXPECT_EQ(first, (std::vector<double>{0.0, 0.25, 0.75}));
  EXPECT_EQ(each, (std::vector<double>{0.0, 0.25, 0.75, 0.0, 0.3, 0.75}));
  EXPECT_NE(nc.text_attribute(nullptr, "node_depths").find("vary between time steps"),
            std::string::npos);
}

// The site as a CF station, the user's attributes, the profile's freq_id,
// and the discrete sampling geometry on both forms.
TEST_F(ExportFiles, SiteAndAttributesReachTheFile) {
  if (std::string why = missing_tools({{"ncdump", "netcdf-bin"}}); !why.empty())
    GTEST_SKIP() << why;
  // The same options are tried with the nodes form and with one depth in NetCDF.
  for (const char* form : {"--nodes", "-d"}) {
    SCOPED_TRACE(form);
    std::vector<std::string> args = {form};
    if (std::string(form) == "-d") args = {"--format", "netcdf", "-d", "0.1"};
    // kExample.c_str() keeps every list element a const char*, so the initializer list has one
    // element type.
    for (std::string a :
         {"--output", "s.nc", "--site", "Janssonhaugen,78.18,16.47", "--attribute",
          "water:units=m3 m-3", "--attribute", ":institution=Somewhere", "--attribute",
          "temperature:long_name=soil temperature", kExample.c_str()})
      args.push_back(a);
    ChildResult r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    ChildResult dump = run_child({"ncdump", "-h", dir.file("s.nc")}, StdinSource::null());
    ASSERT_EQ(dump.status, 0) << dump.err;
    for (const char* line :
         {":featureType = \"timeSeriesProfile\" ;", "string station ;",
          "station:cf_role = \"timeseries_id\" ;", "latitude:units = \"degrees_north\" ;",
          "latitude:standard_name = \"latitude\" ;", "longitude:units = \"degrees_east\" ;",
          "longitude:standard_name = \"longitude\" ;", "water:units = \"m3 m-3\" ;",
          "temperature:coordinates = \"time depth latitude longitude\" ;",
          ":institution = \"Somewhere\" ;", "temperature:long_name = \"soil temperature\" ;",
          ":freq_id = 1 ;"})
      EXPECT_NE(dump.out.find(line), std::string::npos) << line << "\n" << dump.out;
    NcFile nc(dir.file("s.nc"));
    double lat = 0, lon = 0;
    nc_get_var_double(nc.id(), nc.var("latitude"), &lat);
    nc_get_var_double(nc.id(), nc.var("longitude"), &lon);
    // The coordinates must read back as exactly the doubles the typed texts parse to.
    EXPECT_EQ(lat, 78.18);
    EXPECT_EQ(lon, 16.47);
  }
  // A variable the file does not have: a usage error before anything is
  // opened, naming the attribute and the variables there are.
  ChildResult bad = run({"--nodes", "--output", "b.nc", "--attribute", "nosuch:units=1", kExample});
  EXPECT_EQ(bad.status, 3);
  EXPECT_NE(bad.err.find("depthseries: no such variable in the NetCDF file (time, depth, "
                         "node_number, temperature,"),
            std::string::npos)
      << bad.err;
  EXPECT_NE(bad.err.find("): 'nosuch:units=1'\n"), std::string::npos) << bad.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("b.nc")));
}

// What gives the values their meaning is the file's own: an attribute that
// would change it is refused before anything is opened, naming it. Units go
// only where the file states none.
TEST_F(ExportFiles, AttributesThatChangeTheDataAreRefused) {
  // Each case gives the form, one --attribute and the expected reason text. Two actual_range cases
  // fail for different reasons: the first value is above the second, and the values are in
  // hexadecimal.
  struct Case {
    const char* form;
    const char* attribute;
    const char* reason;  // nullptr: accepted
  } const cases[] = {
      {"-d", "time:units=hours since 2008-01-01", "the units of this variable are the file's own"},
      {"-d", "temperature:units=degC", "the units of this variable are the file's own"},
      {"-d", "water:units=m3 m-3", nullptr},
      {"-d", "time:calendar=noleap", "gives the values their meaning"},
      {"-d", "temperature:scale_factor=1000", "gives the values their meaning"},
      {"-d", "temperature:add_offset=273.15", "gives the values their meaning"},
      {"-d", "temperature:_FillValue=0", "beginning with '_' belong to the NetCDF library"},
      {"-d", ":_NCProperties=x", "beginning with '_' belong to the NetCDF library"},
      {"-d", "water:missing_value=-999", "gives the values their meaning"},
      {"-d", "ice:valid_range=0,1", "gives the values their meaning"},
      {"-d", "ice:valid_min=0", "gives the values their meaning"},
      {"-d", "vapour:coordinates=time", "gives the values their meaning"},
      {"-d", "ft_flag:flag_values=1", "gives the values their meaning"},
      {"-d", "depth:standard_name=height", "makes the variable a coordinate"},
      {"-d", "depth:positive=up", "makes the variable a coordinate"},
      {"-d", "temperature:standard_name=soil_temperature", nullptr},
      {"--nodes", "node_depth:standard_name=x", "makes the variable a coordinate"},
      {"-d", ":featureType=point", "featureType says how the file is laid out"},
      {"-d", "temperature:actual_range=250", "two numbers of its variable's type"},
      {"-d", "temperature:actual_range=300,250", "two numbers of its variable's type"},
      {"-d", "temperature:actual_range=0x10,0x20", "two numbers of its variable's type"},
      {"-d", "ft_flag:actual_range=70.5,84", "two numbers of its variable's type"},
      {"-d", "uscs:actual_range=1,2", "actual_range needs a variable of numbers"},
      {"--nodes", "node_number:actual_range=1,24", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    std::vector<std::string> args = {"--nodes"};
    if (std::string(c.form) == "-d") args = {"--format", "netcdf", "-d", "0.1"};
    for (std::string a : {"--output", "a.nc", "--attribute", c.attribute, kExample.c_str()})
      args.push_back(a);
    ChildResult r = run(args);
    // An accepted run's file is removed so the next case's check that no a.nc exists still holds.
    if (!c.reason) {
      EXPECT_EQ(r.status, 0) << r.err;
      std::filesystem::remove(dir.file("a.nc"));
      continue;
    }
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err.rfind("depthseries: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    // The message ends with the attribute, quoted as given, and an LF.
    EXPECT_NE(r.err.find(std::string("'") + c.attribute + "'\n"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.nc")));
  }
  // actual_range holds numbers of its variable's type.
  ChildResult r =
      run({"--nodes", "--output", "n.nc", "--attribute", "temperature:actual_range=250,300.5",
           "--attribute", "node_number:actual_range=1 24", "--attribute",
           "ft_flag:actual_range=70,84", kExample});
  ASSERT_EQ(r.status, 0) << r.err;
  ChildResult dump = run_child({"ncdump", "-h", dir.file("n.nc")}, StdinSource::null());
  for (const char* line :
       {"temperature:actual_range = 250., 300.5 ;", "node_number:actual_range = 1, 24 ;",
        "ft_flag:actual_range = 70s, 84s ;"})
    EXPECT_NE(dump.out.find(line), std::string::npos) << line << "\n" << dump.out;
}

// The GTN-P file: one row a step, °C to three decimals, -999 outside.
TEST_F(ExportFiles, GtnpHoldsTheCsvTemperaturesInCelsius) {
  // One row per step and one column per depth. The 5 m column is -999 in every row because it is
  // never bracketed.
  ChildResult g =
      run({"--format", "gtnp", "--output", "-", "-d", "0.1", "-d", "0.5", "-d", "5", kExample});
  ASSERT_EQ(g.status, 4) << g.err;  // 5 m is below the profile
  ChildResult c = run({"--format", "csv", "--output", "-", "-d", "0.1", "-d", "0.5", kExample});
  ASSERT_EQ(c.status, 0) << c.err;
  std::vector<std::vector<std::string>> gtnp = parse_csv(g.out), csv = parse_csv(c.out);
  ASSERT_EQ(gtnp[0], (std::vector<std::string>{"Date/Depth", "0.1", "0.5", "5"}));
  // The CSV run has two records per step, one per depth, so it has twice as many data records as
  // GTN-P.
  ASSERT_EQ(gtnp.size() - 1, (csv.size() - 1) / 2);
  for (std::size_t k = 1; k < csv.size(); ++k) {
    // CSV records k=1 and k=2 belong to GTN-P row 1. Odd k is the 0.1 m column, even k is the 0.5
    // m column. For example, k=3 is row 2, column 1.
    const std::vector<std::string>& row = gtnp[(k + 1) / 2];
    std::string iso = csv[k][0];
    // The ISO time 2008-02-14T06:30 becomes 2008-02-14 06:30:00.
    EXPECT_EQ(row[0], iso.substr(0, 10) + " " + iso.substr(11) + ":00");
    char expected[32];
    // The expected cell is the CSV kelvin text minus 273.15, printed to three decimals.
    std::snprintf(expected, sizeof expected, "%.3f", std::stod(csv[k][3]) - 273.15);
    EXPECT_EQ(row[k % 2 ? 1 : 2], expected) << k;
    EXPECT_EQ(row[3], "-999");
  }
}

TEST_F(ExportFiles, CdoReadsTheFile) {
  if (std::string why = missing_tools({{"cdo", "cdo"}}); !why.empty()) GTEST_SKIP() << why;
  // The nodes file has a depth axis CDO interpolates on.
  ChildResult nodes = run({"--nodes", "--output", "n.nc", kExample});
  ASSERT_EQ(nodes.status, 0) << nodes.err;
  // intlevel interpolates the nodes file onto 0.1 m and 0.5 m, which needs a depth axis CDO
  // recognises.
  ChildResult il = run_child({"cdo", "-s", "intlevel,0.1,0.5", dir.file("n.nc"), dir.file("i.nc")},
                             StdinSource::null());
  ASSERT_EQ(il.status, 0) << il.err;
  ChildResult levels = run_child(
      {"cdo", "-s", "showlevel", "-selname,temperature", dir.file("i.nc")}, StdinSource::null());
  EXPECT_NE(levels.out.find("0.1 0.5"), std::string::npos) << levels.out << levels.err;
  // The depth-form file must show two levels, 72 steps and the proleptic Gregorian calendar to
  // CDO.
  ChildResult r = run({"--format", "netcdf", "-d", "0.1", "-d", "0.5", kExample});
  ASSERT_EQ(r.status, 0) << r.err;
  ChildResult cdo =
      run_child({"cdo", "-s", "sinfon", dir.file("soil_profile.nc")}, StdinSource::null());
  ASSERT_EQ(cdo.status, 0) << cdo.err;
  for (const char* s :
       {"temperature", "vapour", "ft_flag", "levels=2", "72 steps",
        "RefTime =  2008-01-01 00:00:00", "Calendar = proleptic_gregorian", "2008-04-16 23:00:00"})
    EXPECT_NE(cdo.out.find(s), std::string::npos) << s << "\n" << cdo.out;
}

// A soil class with a comma and a flag that is a quote: quoted fields.
TEST_F(ExportFiles, CsvQuotesTextFieldsThatWouldSplit) {
  // The first example row gets a comma in its soil class and a quote as its flag.
  std::vector<RowText> rows = example_rows();
  rows[0].uscs = "a,";
  rows[0].flag = "\"";
  write_file(dir.file("p.txt"), profile_text(3, 15, rows));
  ChildResult r = run({"--format", "csv", "-d", "0.1", "--output", "-", "p.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Both text fields are quoted, and the lone quote flag becomes four quote characters.
  EXPECT_EQ(r.out,
            "time,depth_m,uscs,temperature_K,water,ice,water_ice,vapour,ft_flag\n"
            "2008-02-14T06:30,0.1,\"a,\",280.8,0.24,0.04000000000000001,"
            "0.28,1.4000000000000001e-05,\"\"\"\"\n");
}

TEST_F(ExportFiles, TextFormatIsTheDefault) {
  write_file(dir.file("p.txt"), profile_text(3, 15, example_rows()));
  // A depth written as 0.1:a.txt names its own output file. Both runs must write identical files.
  ASSERT_EQ(run({"-d", "0.1:a.txt", "p.txt"}).status, 0);
  ASSERT_EQ(run({"--format", "text", "-d", "0.1:b.txt", "p.txt"}).status, 0);
  EXPECT_EQ(read_file(dir.file("a.txt")), read_file(dir.file("b.txt")));
  EXPECT_EQ(read_file(dir.file("a.txt")).substr(0, 9), "freq_id: ");
}

// Each wrong command line ends with status 3 and the message at the start of standard error. The
// folder must still hold only p.txt.
TEST_F(ExportFiles, WrongCommandLinesOpenNothing) {
  write_file(dir.file("p.txt"), profile_text(3, 15, example_rows()));
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--format", "xml", "-d", "1", "p.txt"},
       "unknown format (text, csv, netcdf or gtnp): 'xml'"},
      {{"--site", ",1,2", "--nodes", "p.txt"}, "site needs NAME[,LATITUDE,LONGITUDE]"},
      {{"--site", "a,91,2", "--nodes", "p.txt"}, "site needs NAME,LATITUDE,LONGITUDE"},
      // Numbers as every option takes them: no hexadecimal, no inf.
      {{"--site", "a,0x10,0x20", "--nodes", "p.txt"}, "site needs NAME,LATITUDE,LONGITUDE"},
      {{"--site", "a,1,inf", "--nodes", "p.txt"}, "site needs NAME,LATITUDE,LONGITUDE"},
      {{"--attribute", "water=1", "--nodes", "p.txt"}, "attribute needs VAR:NAME=VALUE"},
      {{"--format"}, "option needs a value: '--format'"},
      {{"--output", "x.csv", "-d", "1", "p.txt"}, "--output needs --format csv or --format netcdf"},
      {{"--nodes", "-d", "1", "p.txt"}, "--nodes writes every node and takes no --depth"},
      {{"--nodes", "--format=csv", "p.txt"}, "--nodes writes the NetCDF format only"},
      {{"--format=netcdf", "--output=-", "-d", "1", "p.txt"},
       "NetCDF cannot go to standard output: '-'"},
      {{"--format=csv", "-d", "1:x.txt", "p.txt"}, "a depth's own FILE is for the text format"},
      {{"--format=csv", "-d", "1", "-d", "1.0", "p.txt"}, "depth given twice"},
      {{"--format=csv", "-d", "0.0001", "-d", "2e-4", "--output", "p.txt", "p.txt"},
       "the output would overwrite the profile file"},
      {{"--format=csv", "--output=p.txt", "-d", "1", "p.txt"},
       "the output would overwrite the profile file"},
      {{"--format=csv", "p.txt"}, "no depth given (use --depth)"},
  };
  // The same folder is reused across cases, so a file left by one case would fail every later
  // check.
  for (const Case& c : cases) {
    ChildResult r = run(c.args);
    EXPECT_EQ(r.status, 3) << c.message;
    EXPECT_EQ(r.err.rfind(std::string("depthseries: ") + c.message, 0), 0u) << r.err;
    EXPECT_EQ(files(), std::vector<std::string>{"p.txt"}) << c.message;
  }
}

// Failures: a diagnostic, the condition's status, and never a file under
// the final name that looks complete (nor a temporary one left behind).
TEST_F(ExportFiles, RefusedOutputsLeaveNoFile) {
  // The created folder serves as an output name that is a directory.
  std::filesystem::create_directory(dir.file("folder"));
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* error;
  } cases[] = {
      {{"--format=netcdf", "-d", "0.1", "--output", "missing/x.nc"},
       29,
       "depthseries: missing/x.nc: file not found (No such file or directory); the folder missing "
       "does not exist"},
      {{"--format=csv", "-d", "0.1", "--output", "missing/x.csv"}, 29, "file not found"},
      {{"--format=csv", "-d", "0.1", "--output", "folder"},
       9,
       "depthseries: folder: permission to access file denied (Is a directory); is a folder: give "
       "a file name"},
      {{"--nodes", "--output", "folder"}, 9, "permission to access file denied"},
      {{"--format=csv", "-d", "0.1", "--output", "/dev/full"},
       38,
       "depthseries: No space left on device\ndepthseries: severe (38): error during write, unit "
       "6, file /dev/full"},
      {{"--nodes", "--output", "/dev/null"}, 30, "a NetCDF file is written to a regular file"},
  };
  for (Case& c : cases) {
    c.args.push_back(kExample);
    ChildResult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.error;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    // Only the folder remains: no output and no temporary file. The missing folder is never
    // created either.
    EXPECT_EQ(files(), std::vector<std::string>{"folder"});
  }
  // Standard output itself goes to /dev/full, so writing CSV to - must fail with status 38.
  ChildOptions full;
  full.cwd = dir.path();
  full.stdout_path = "/dev/full";
  ChildResult r = run_child(program_argv({"--format=csv", "-d", "0.1", "--output", "-", kExample}),
                            StdinSource::null(), full);
  EXPECT_EQ(r.status, 38);
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
}

// A disk that fills up during the run: a tiny file system of its own
// (a mount namespace of an unprivileged user namespace).
TEST_F(ExportFiles, FullDiskLeavesNoFile) {
  std::string mnt = dir.file("mnt");
  std::filesystem::create_directory(mnt);
  // Checks that an unprivileged user namespace can mount a 16 KiB tmpfs here. If not, the test is
  // skipped.
  ChildResult probe = run_child({"unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
                                 "mount -t tmpfs -o size=16k tmpfs \"$0\"", mnt},
                                StdinSource::null());
  if (probe.status != 0) GTEST_SKIP() << "no tmpfs mount here: " << probe.err;
  for (const char* format : {"netcdf", "csv"}) {
    std::string target = mnt + "/out." + format;
    // Inside the namespace the shell mounts tmpfs over $0 and runs the program from "$@". It keeps
    // the program's status, lists the mount's entries including dot files, then exits with that
    // status. The mount exists only in that namespace, so the listing in r.out is the only view of
    // what was left.
    std::vector<std::string> argv = {"unshare",
                                     "--user",
                                     "--map-root-user",
                                     "--mount",
                                     "sh",
                                     "-c",
                                     "mount -t tmpfs -o size=16k tmpfs \"$0\" && \"$@\"; s=$?; "
                                     "ls -A \"$0\"; exit $s",
                                     mnt};
    // The whole profile fills 16 KiB in either format.
    std::vector<std::string> program = program_argv({"--nodes", "--output", target, kExample});
    if (std::string(format) == "csv") {
      program = program_argv({"--format=csv", "--output", target, kExample});
      // The depths go before the profile path, which is the last argument.
      for (const std::string& d : kDepthTexts) program.insert(program.end() - 1, {"-d", d});
    }
    argv.insert(argv.end(), program.begin(), program.end());
    ChildResult r = run_child(argv, StdinSource::null());
    EXPECT_EQ(r.status, 38) << format << r.err;
    EXPECT_NE(r.err.find("severe (38): error during write, unit 6, file " + target),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "") << "left in the file system: " << r.out;
  }
}

TEST_F(ExportFiles, FailedRunKeepsAnEarlierFileAndRemovesItsTemporary) {
  // A row that cannot be read in the middle of the profile.
  std::string text = read_file(kExample);
  // Finds the start of a known row. Three characters at offset 42 from it become 2x9, so that row
  // cannot be converted.
  std::size_t at = text.find(" 2008  105   10    0    3");
  ASSERT_NE(at, std::string::npos);
  text.replace(at + 42, 3, "2x9");
  write_file(dir.file("p.txt"), text);
  for (const char* format : {"csv", "netcdf"}) {
    std::string out = std::string("out.") + format;
    // An existing file at the output name must be left unchanged when the run fails.
    write_file(dir.file(out), "earlier\n");
    ChildResult r = run({std::string("--format=") + format, "-d", "0.1", "--output", out, "p.txt"});
    EXPECT_EQ(r.status, 59) << r.err;
    EXPECT_EQ(read_file(dir.file(out)), "earlier\n");
  }
  // Only the two earlier files and the profile remain, with no temporary beside them.
  EXPECT_EQ(files(), (std::vector<std::string>{"out.csv", "out.netcdf", "p.txt"}));
}

// Interrupted while it reads a profile that never ends (a named pipe the
// test keeps open): status 130, and the temporary file is gone.
TEST_F(ExportFiles, InterruptRemovesTheTemporary) {
  // A named pipe lets the test hold the profile open, so the run keeps waiting for more input.
  std::string fifo = dir.file("p.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const char* format : {"csv", "netcdf"}) {
    ChildOptions options;
    options.cwd = dir.path();
    LiveChild child(program_argv({std::string("--format=") + format, "-d", "0.1", "--output",
                                  "out.x", "p.fifo"}),
                    options);
    // Opening for writing blocks until the child opens the pipe for reading. Holding fd open means
    // the child never sees end of file.
    int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    std::string text = read_file(kExample);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // The temporary file is there while the run waits for more blocks.
    bool seen = false;
    // Polls up to 200 times, 20 ms apart, for a file whose name starts with .out.x.depthseries- to
    // appear.
    for (int i = 0; i < 200 && !seen; ++i) {
      for (const std::string& f : files()) seen = seen || f.rfind(".out.x.depthseries-", 0) == 0;
      if (!seen) usleep(20000);
    }
    EXPECT_TRUE(seen);
    child.send_signal(SIGINT);
    ChildResult r = child.finish();
    // The write end is closed only after the child has finished.
    close(fd);
    // 130 is 128 plus SIGINT's signal number 2.
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_EQ(files(), std::vector<std::string>{"p.fifo"}) << format;
  }
}

}  // namespace
