// The field texts of the CSV file, the option rules of the export formats and
// the history text, in process.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/export/csv_fields.h"
#include "app/export/export_options.h"
#include "app/export/export_pass.h"

namespace {

using depthseries::ExportFormat;
using depthseries::ExportOptions;

TEST(CsvText, QuotedOnlyWhenAReaderWouldSplitIt) {
  struct Case {
    std::string text, csv;
  } cases[] = {
      {"SM", "SM"},     {"  ", "  "},       {"T", "T"},
      {"a,", "\"a,\""}, {"\"", "\"\"\"\""}, {"x\"", "\"x\"\"\""},
      {"\r", "\"\r\""}, {"\n", "\"\n\""},   {"", ""},
  };
  for (const Case& c : cases) {
    char out[16];
    std::size_t n = depthseries::format_csv_text(out, c.text.data(), c.text.size());
    EXPECT_EQ(std::string(out, n), c.csv) << c.text;
  }
}

TEST(CsvTime, IsoTextAndMinutesAgree) {
  struct Case {
    int year, day, hour, minute;
    const char* iso;
    long long minutes_since_2008;
  } cases[] = {
      {2008, 105, 1, 0, "2008-04-14T01:00", (104 * 24 + 1) * 60},
      {2008, 1, 0, 0, "2008-01-01T00:00", 0},
      {2008, 366, 23, 59, "2008-12-31T23:59", 366LL * 1440 - 1},
      {2009, 1, 0, 0, "2009-01-01T00:00", 366LL * 1440},
      {2007, 365, 24, 0, "2008-01-01T00:00", 0},  // hour 24 is the next day
      {2000, 60, 0, 0, "2000-02-29T00:00", -(8LL * 365 + 2 - 59) * 1440},
      // Before year 1 (year 0 is a leap year) and after 9999: expanded years.
      {0, 1, 0, 0, "0000-01-01T00:00", -1056106080LL},
      {0, 60, 0, 0, "0000-02-29T00:00", -1056021120LL},
      {-100, 60, 0, 0, "-00100-03-01T00:00", -1108615680LL},
      {10000, 1, 0, 0, "+10000-01-01T00:00", 4203385920LL},
  };
  for (const Case& c : cases) {
    char out[depthseries::kCsvTimeMax];
    std::size_t n = depthseries::format_iso_time(out, c.year, c.day, c.hour, c.minute);
    EXPECT_EQ(std::string(out, n), c.iso);
    EXPECT_EQ(depthseries::minutes_since_year_start(2008, c.year, c.day, c.hour, c.minute),
              c.minutes_since_2008)
        << c.iso;
  }
}

TEST(CsvReal, ShortestTextReadsBackAsTheSameDouble) {
  const double values[] = {
      0.0, -0.0, 0.5, 273.15, 1e-05, 0.1 + 0.2, 272.8551176470588, 1.7976931348623157e308, 5e-324};
  for (double v : values) {
    char out[depthseries::kCsvRealMax];
    std::size_t n = depthseries::format_shortest_real(out, v);
    ASSERT_LT(n, sizeof out);
    double back = std::strtod(out, nullptr);
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << out;
  }
}

// The settled options of a scripted run: a table of command-line pieces.
struct Settled {
  const char* why;  // nullptr: accepted
  ExportFormat format;
  std::string path;
  bool to_stdout;
};

Settled settle(ExportFormat format, bool format_given, bool nodes, const char* output,
               std::initializer_list<const char*> depth_texts, const char* out_dir = nullptr) {
  ExportOptions o;
  o.format = format;
  o.format_given = format_given;
  o.nodes = nodes;
  o.output = output;
  double depths[8];
  int n = 0;
  for (const char* d : depth_texts) depths[n++] = std::strtod(d, nullptr);
  const char* arg = nullptr;
  const char* why =
      depthseries::settle_export_options(&o, "runs/soil.profile.txt", out_dir, depths, n, &arg);
  return {why, o.format, o.path, o.to_stdout};
}

TEST(ExportOptions, DefaultsAndRefusals) {
  constexpr ExportFormat csv = ExportFormat::kCsv, nc = ExportFormat::kNetcdf,
                         text = ExportFormat::kText;
  Settled s = settle(csv, true, false, nullptr, {"0.5", "1"});
  EXPECT_EQ(s.why, nullptr);
  EXPECT_EQ(s.path, "soil.profile.csv");
  s = settle(csv, true, false, "-", {"0.5"});
  EXPECT_TRUE(s.to_stdout);
  EXPECT_EQ(settle(text, false, false, nullptr, {"0.5"}).why, nullptr);
  if (depthseries::netcdf_available()) {
    s = settle(nc, true, false, nullptr, {"0.5"}, "out");
    EXPECT_EQ(s.path, "out/soil.profile.nc");
    s = settle(text, false, true, nullptr, {});
    EXPECT_EQ(s.why, nullptr);
    EXPECT_EQ(s.format, nc);
    EXPECT_EQ(s.path, "soil.profile.nc");
  }

  struct Refusal {
    Settled s;
    const char* start;
  } refusals[] = {
      {settle(text, false, false, "x.csv", {"0.5"}), "--output needs"},
      {settle(csv, true, true, nullptr, {}), "--nodes writes the NetCDF format only"},
      {settle(text, false, true, nullptr, {"0.5"}), "--nodes writes every node"},
      {settle(csv, true, false, nullptr, {"0.5", "1", "0.50"}), "depth given twice"},
      {settle(csv, true, false, "", {"0.5"}), "empty file name"},
      {settle(csv, true, false, "runs/soil.profile.txt", {"0.5"}), "the output would overwrite"},
  };
  for (const Refusal& r : refusals) {
    ASSERT_NE(r.s.why, nullptr) << r.start;
    EXPECT_EQ(std::string(r.s.why).rfind(r.start, 0), 0u) << r.s.why;
  }
  if (depthseries::netcdf_available()) {
    const char* why = settle(nc, true, false, "-", {"0.5"}).why;
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(std::string(why).rfind("NetCDF cannot go to standard output", 0), 0u) << why;
  } else {
    const char* why = settle(nc, true, false, nullptr, {"0.5"}).why;
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(std::string(why).rfind("the netcdf format is not available", 0), 0u) << why;
  }
}

TEST(ExportHistory, ArgumentsAShellWouldChangeAreQuoted) {
  const char* argv[] = {"depthseries", "--format=netcdf", "-d", "0.5", "my file.txt", "it's", "",
                        "$HOME"};
  char out[256];
  depthseries::format_history(out, sizeof out, 8, const_cast<char**>(argv), "2026-01-02T03:04:05Z");
  EXPECT_STREQ(out,
               "2026-01-02T03:04:05Z: depthseries --format=netcdf -d 0.5 'my file.txt' "
               "'it'\\''s' '' '$HOME'");
  char small[12];
  EXPECT_EQ(depthseries::format_history(small, sizeof small, 8, const_cast<char**>(argv), "x"),
            11u);
  EXPECT_STREQ(small, "x: depthser");
}

}  // namespace
