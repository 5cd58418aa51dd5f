// The export and picture options read and settled by the command line room
// into the output rooms' plain structs: usage errors as values, in process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/export_arguments.h"
#include "app/picture_arguments.h"

namespace depthseries {
namespace {

// The settled options of a scripted run: a table of command-line pieces.
struct Settled {
  // The fields are copies, so the result stays usable after settle's ExportOptions has gone.
  const char* why;  // nullptr: accepted
  ExportFormat format;
  std::string path;
  bool to_stdout;
};

// The profile "runs/soil.profile.txt" has a folder and two dots, so the defaults show that the
// folder is dropped and only the last extension is replaced. The depths are parsed with strtod
// without checks, so "0.5" and "0.50" both become 0.5.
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
  UsageError e = settle_export_options(&o, "runs/soil.profile.txt", out_dir, depths, n);
  return {e.what, o.format, o.path, o.to_stdout};
}

TEST(ExportArguments, DefaultsAndRefusals) {
  constexpr ExportFormat csv = ExportFormat::kCsv, nc = ExportFormat::kNetcdf,
                         text = ExportFormat::kText;
  Settled s = settle(csv, true, false, nullptr, {"0.5", "1"});
  EXPECT_EQ(s.why, nullptr);
  // The default output is made from the profile name: "runs/soil.profile.txt" loses "runs/" and
  // ".txt" and gains ".csv".
  EXPECT_EQ(s.path, "soil.profile.csv");
  s = settle(csv, true, false, "-", {"0.5"});
  // An output of "-" means standard output rather than a file named "-".
  EXPECT_TRUE(s.to_stdout);
  EXPECT_EQ(settle(text, false, false, nullptr, {"0.5"}).why, nullptr);
  if (netcdf_available()) {
    s = settle(nc, true, false, nullptr, {"0.5"}, "out");
    EXPECT_EQ(s.path, "out/soil.profile.nc");
    // --nodes without a given format and with no depths settles on NetCDF, named like the profile
    // with ".nc".
    s = settle(text, false, true, nullptr, {});
    EXPECT_EQ(s.why, nullptr);
    EXPECT_EQ(s.format, nc);
    EXPECT_EQ(s.path, "soil.profile.nc");
  }

  // Each refusal is checked only by the start of its text: rfind(start, 0) == 0 holds exactly when
  // why begins with start.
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
  // Which NetCDF refusal applies depends on the build. With the format, standard output is
  // refused; without it, any NetCDF request is refused.
  if (netcdf_available()) {
    const char* why = settle(nc, true, false, "-", {"0.5"}).why;
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(std::string(why).rfind("NetCDF cannot go to standard output", 0), 0u) << why;
  } else {
    const char* why = settle(nc, true, false, nullptr, {"0.5"}).why;
    ASSERT_NE(why, nullptr);
    EXPECT_EQ(std::string(why).rfind("the netcdf format is not available", 0), 0u) << why;
  }
}

// --attribute names a variable of the file the run will write: of its form
// (nodes or depths) and of the site as given. Anything else is refused
// before anything is opened, the attribute named.
TEST(ExportArguments, AttributeNamesAVariableOfTheFile) {
  if (!netcdf_available()) GTEST_SKIP() << "no NetCDF format in this build";
  struct Case {
    bool nodes;
    const char* site;  // nullptr: no --site
    const char* attribute;
    bool accepted;
  } const cases[] = {
      {false, nullptr, "water:units=m3 m-3", true},
      {false, nullptr, ":institution=Somewhere", true},  // global
      {false, nullptr, "depth:comment=x", true},
      {false, nullptr, "nosuch:units=1", false},
      {false, nullptr, "Water:units=1", false},        // names are case-sensitive
      {false, nullptr, "node_number:units=1", false},  // the nodes form's only
      {true, nullptr, "node_number:long_name=n", true},
      {true, nullptr, "node_depth:comment=x", true},  // defined if the depths change
      {false, nullptr, "station:long_name=x", false},
      {false, "Site", "station:long_name=x", true},
      {false, "Site", "latitude:comment=x", false},  // no place given
      {true, "Site,78.2,16.5", "latitude:comment=x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    ExportOptions o;
    o.format = ExportFormat::kNetcdf;
    // The nodes cases give no format, so they depend on --nodes choosing NetCDF, as in
    // DefaultsAndRefusals.
    o.format_given = !c.nodes;
    o.nodes = c.nodes;
    if (c.site) {
      ASSERT_FALSE(parse_site(c.site, &o.netcdf));
    }
    ASSERT_FALSE(add_attribute(c.attribute, &o.netcdf));
    const double depth = 0.5;
    // The nodes cases pass zero depths, because --nodes takes no --depth.
    UsageError e = settle_export_options(&o, "soil.txt", nullptr, &depth, c.nodes ? 0 : 1);
    // A UsageError is false when it holds no error, so !e means accepted.
    EXPECT_EQ(!e, c.accepted) << (e.what ? e.what : "");
    if (!c.accepted && e) {
      EXPECT_EQ(std::string(e.what).rfind("no such variable in the NetCDF file (time, depth", 0),
                0u)
          << e.what;
      EXPECT_STREQ(e.arg, c.attribute);
    }
  }
  // The site and attributes belong to the NetCDF file only.
  ExportOptions o;
  o.format = ExportFormat::kCsv;
  ASSERT_FALSE(add_attribute("water:units=1", &o.netcdf));
  const double depth = 0.5;
  // A CSV run with an attribute is refused even though the attribute itself parsed.
  UsageError e = settle_export_options(&o, "soil.txt", nullptr, &depth, 1);
  ASSERT_TRUE(e);
  EXPECT_STREQ(e.what, "--site and --attribute are for the NetCDF file (--format netcdf)");
}

TEST(ExportArguments, CommandLineQuotedAsAShellTakesItBack) {
  const char* argv[] = {"depthseries", "--format=netcdf", "-d", "0.5", "my file.txt", "it's", "",
                        "$HOME"};
  // Words of plain characters stay bare. Others are single-quoted, with an inner quote written as
  // '\'' and an empty word as ''. "$HOME" is quoted so that the shell gives it back unexpanded.
  EXPECT_EQ(quoted_command_line(8, const_cast<char**>(argv)),
            "depthseries --format=netcdf -d 0.5 'my file.txt' 'it'\\''s' '' '$HOME'");
}

TEST(PictureArguments, RequestsAndFigureControls) {
  PictureRequest r{};
  // The extension is matched regardless of case, and the name is kept exactly as given.
  ASSERT_FALSE(parse_picture_request("section:out/a.SVG", &r));
  EXPECT_EQ(r.kind, PictureKind::kSection);
  EXPECT_EQ(r.format, PictureFormat::kSvg);
  EXPECT_STREQ(r.name, "out/a.SVG");
  struct Refusal {
    const char* value;
    const char* what;
  } const refusals[] = {
      {"section", "picture needs KIND:FILE (section, series or trumpet):"},
      {"map:a.png", "unknown picture kind (section, series or trumpet):"},
      {"series:", "empty file name in"},
      {"trumpet:a.png/b", "picture file needs the extension .png, .svg or .pdf:"},
  };
  for (const Refusal& x : refusals) {
    UsageError e = parse_picture_request(x.value, &r);
    ASSERT_TRUE(e) << x.value;
    EXPECT_STREQ(e.what, x.what);
    EXPECT_STREQ(e.arg, x.value);
  }

  FigureControls f;
  ASSERT_FALSE(parse_figure_option(FigureOption::kSize, "800x600", &f));
  EXPECT_EQ(f.width, 800);
  // "-10:2.5" splits at its only colon; the leading minus belongs to the lower bound.
  ASSERT_FALSE(parse_figure_option(FigureOption::kColourRange, "-10:2.5", &f));
  EXPECT_EQ(f.colour_max, 2.5);
  // Times hold colons of their own: the separator is the one before a date.
  ASSERT_FALSE(parse_figure_option(FigureOption::kTimeRange, "2008-04-14T06:00:2008-04-15", &f));
  // Times are seconds since 1970-01-01 with no zone offset. 2008-04-14 is day 13983 (13879 to
  // 2008-01-01, plus 104), and 06:00 adds 21600 s.
  EXPECT_EQ(f.time_from, 13983 * 86400.0 + 6 * 3600.0);
  EXPECT_EQ(f.time_to, 13984 * 86400.0);
  // f is reused from the accepted cases above, and each bad value must still be refused and named
  // back in arg.
  for (auto [option, value] : std::vector<std::pair<FigureOption, const char*>>{
           {FigureOption::kSize, "99x600"},
           {FigureOption::kColourRange, "2:1"},
           {FigureOption::kDepthRange, "1:x"},
           {FigureOption::kTimeRange, "2008-04-15:2008-04-14"},
           {FigureOption::kTimeRange, "2008-13-01:2009-01-01"}}) {
    UsageError e = parse_figure_option(option, value, &f);
    EXPECT_TRUE(e) << value;
    EXPECT_STREQ(e.arg, value);
  }
}

}  // namespace
}  // namespace depthseries
