// The field texts of the CSV file and the NetCDF file's texts of where it
// comes from, in process.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/export/export_pass.h"
#include "app/output/csv_fields.h"

namespace {

// Each case pairs a text with the field it must become. Quoting happens only for a comma, a quote,
// CR or LF. Blanks and the empty text pass through unchanged. A quote inside is doubled, so "x\""
// becomes five characters: quote, x, quote, quote, quote. That fits the 16-byte buffer.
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

// Counts are minutes from 2008-01-01 00:00. Day 105, hour 1 of 2008 gives (104*24+1)*60 = 149820.
// Earlier dates give negative counts. Hour 24 rolls into the next day in both the ISO text and the
// count.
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

// Each value is compared with its round trip byte by byte, not with ==. So -0.0 must keep its
// sign, and the largest double and the subnormal 5e-324 must come back exactly.
TEST(CsvReal, ShortestTextReadsBackAsTheSameDouble) {
  const double values[] = {
      0.0, -0.0, 0.5, 273.15, 1e-05, 0.1 + 0.2, 272.8551176470588, 1.7976931348623157e308, 5e-324};
  for (double v : values) {
    char out[depthseries::kCsvRealMax];
    std::size_t n = depthseries::format_shortest_real(out, v);
    // strtod reads the buffer as a C string, so the written text must stop short of the buffer's
    // end.
    ASSERT_LT(n, sizeof out);
    double back = std::strtod(out, nullptr);
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << out;
  }
}

// The header lines as the reader holds them (blank-padded, the leading
// blank of a line-printer file): trimmed, the blank ones left out.
TEST(ExportSource, HeaderLinesAndHistory) {
  // With no header lines set, the header text is empty.
  depthseries::ProfileHeader h{24, 1};
  EXPECT_EQ(depthseries::profile_header_text(h), "");
  std::string first = " Soil state profile       24 nodes,freq         1" + std::string(52, ' ');
  std::string second = " Ground model output, hourly time steps    ";
  h.first_line = first.c_str();
  h.second_line = second.c_str();
  EXPECT_EQ(
      depthseries::profile_header_text(h),
      "Soil state profile       24 nodes,freq         1\nGround model output, hourly time steps");
  // A line of blanks only is left out. The other lines lose their leading and trailing blanks and
  // are joined by LF, with no LF after the last.
  std::string blank(120, ' ');
  h.second_line = blank.c_str();
  EXPECT_EQ(depthseries::profile_header_text(h),
            "Soil state profile       24 nodes,freq         1");
  // The history text is the time, a colon and a blank, then the command line as given.
  EXPECT_EQ(depthseries::history_text("2026-01-02T03:04:05Z", "depthseries --nodes p.txt"),
            "2026-01-02T03:04:05Z: depthseries --nodes p.txt");
}

}  // namespace
