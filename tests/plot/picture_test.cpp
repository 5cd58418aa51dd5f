// Pictures drawn from synthetic profiles and read back: colours at known
// pixels, the 0 °C isotherm where it must be, the texts of the SVG files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/plot/canvas.h"
#include "app/plot/section_picture.h"
#include "app/plot/series_picture.h"
#include "app/plot/talik_years.h"
#include "app/plot/trumpet_picture.h"
#include "profile/depth_search.h"
#include "profile/step_time.h"
#include "tests/plot/picture_files.h"
#include "tests/support/profile_reference.h"

namespace depthseries {
namespace {

ProfileBlock block;

// Eleven nodes, 0 to 2 m; temperature linear in depth from +5 °C at the top
// to -5 °C at the bottom: 0 °C at 1 m at every step. Hourly steps from
// 2008-04-14.
constexpr int kNodes = 11;
constexpr int kSteps = 48;

void fill_step(int k) {
  for (int j = 1; j <= kNodes; ++j) {
    NodeRow& r = block.rows[j];
    r = {};
    r.year = 2008;
    r.day_of_year = 105 + k / 24;
    r.hour = k % 24;
    r.depth = 0.2 * (j - 1);
    r.grtemp = 273.15 + 5.0 - 5.0 * r.depth;
  }
}

class Pictures : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("depthseries-pictures-" +
           std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  // KEEP_PICTURES=1 leaves them for a look (the folder is printed).
  void TearDown() override {
    if (std::getenv("KEEP_PICTURES")) {
      std::printf("pictures kept in %s\n", dir.c_str());
      return;
    }
    std::filesystem::remove_all(dir);
  }
  PictureRequest request(const char* name, PictureKind kind, PictureFormat format) {
    PictureRequest r{kind, format, {}};
    std::snprintf(r.name, sizeof r.name, "%s", (dir / name).c_str());
    return r;
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

const FigureControls kDefaults;

PlotArea section_area() {
  PictureRequest png{PictureKind::kSection, PictureFormat::kPng, {}};
  return canvas_plot_area(png, kDefaults, kSectionRightChars);
}

// Pixel row (from the top) of a depth in the section's plot area.
int section_row(double depth, double top, double bottom) {
  PlotArea a = section_area();
  double from_bottom = a.bottom + (a.top - a.bottom) * (bottom - depth) / (bottom - top);
  return static_cast<int>(kPageHeight * (1.0 - from_bottom));
}

void fill_section(SectionPicture* p, double shift) {
  section_start(p, kNodes, "/some/folder/warm_over_cold.txt", 1024);
  for (int k = 0; k < kSteps; ++k) {
    fill_step(k);
    for (int j = 1; j <= kNodes; ++j) block.rows[j].grtemp += shift;
    section_step(p, block, kNodes, 60.0 * static_cast<double>(step_minutes(block.rows[1])));
  }
}

TEST_F(Pictures, SectionColoursAndIsotherm) {
  SectionPicture p;
  fill_section(&p, 0.0);
  PictureRequest png = request("section.png", PictureKind::kSection, PictureFormat::kPng);
  section_draw(p, png, kDefaults, 110);
  DecodedPng image = decode_png(png.name);
  ASSERT_TRUE(image.ok);
  ASSERT_EQ(image.width, kPageWidth);
  ASSERT_EQ(image.height, kPageHeight);

  // Clear of the tick marks on the frame.
  int left = static_cast<int>(kPageWidth * section_area().left) + 30;
  int right = static_cast<int>(kPageWidth * section_area().right) - 30;
  for (int x : {left, (left + right) / 2, right}) {
    SCOPED_TRACE(x);
    // Warm ground (+4 °C at 0.2 m) is red, cold ground (-4 °C at 1.8 m) blue.
    int warm = section_row(0.2, 0.0, 2.0), cold = section_row(1.8, 0.0, 2.0);
    EXPECT_GT(image.r(x, warm), image.b(x, warm) + 60);
    EXPECT_GT(image.b(x, cold), image.r(x, cold) + 60);
    // The isotherm: the one dark line between them, at 1 m.
    int darkest = -1, darkest_sum = 3 * 255;
    for (int y = warm; y <= cold; ++y) {
      int sum = image.r(x, y) + image.g(x, y) + image.b(x, y);
      if (sum < darkest_sum) {
        darkest_sum = sum;
        darkest = y;
      }
    }
    EXPECT_LT(darkest_sum, 150);
    EXPECT_NEAR(darkest, section_row(1.0, 0.0, 2.0), 2);
    // Near 0 °C on both sides the colours are pale.
    int above = section_row(0.9, 0.0, 2.0);
    EXPECT_GT(image.g(x, above), 180);
  }
}

// Hourly steps with twelve missing in the middle: the section leaves the
// gap blank (the background), the isotherm included, and colours both sides.
TEST_F(Pictures, SectionLeavesAGapInTimeBlank) {
  SectionPicture p;
  section_start(&p, kNodes, "gap.txt", 1024);
  for (int k = 0; k < kSteps; ++k) {
    if (k >= 18 && k < 30) continue;
    fill_step(k);
    section_step(&p, block, kNodes, 60.0 * static_cast<double>(step_minutes(block.rows[1])));
  }
  PictureRequest png = request("gap.png", PictureKind::kSection, PictureFormat::kPng);
  section_draw(p, png, kDefaults, 110);
  DecodedPng image = decode_png(png.name);
  ASSERT_TRUE(image.ok);
  PlotArea a = section_area();
  // Time runs over steps 0 to 47 across the plot area.
  auto column = [&a](double step) {
    return static_cast<int>(kPageWidth * (a.left + (a.right - a.left) * step / 47.0));
  };
  for (double depth : {0.2, 1.0, 1.8}) {
    int y = section_row(depth, 0.0, 2.0);
    int x = column(23.5);  // the middle of the gap
    EXPECT_EQ(image.r(x, y) + image.g(x, y) + image.b(x, y), 3 * 255) << depth;
    for (double step : {10.0, 38.0}) {
      int inside = column(step);
      EXPECT_LT(image.r(inside, y) + image.g(inside, y) + image.b(inside, y), 3 * 250) << depth;
    }
  }
}

TEST_F(Pictures, SvgFilesCarryTitleAndAxisLabels) {
  SectionPicture section;
  SeriesPicture series;
  TrumpetPicture trumpet;
  double depths[] = {0.5, 1.5, 7.0};
  section_start(&section, kNodes, "warm#cold.txt", 1024);
  series_start(&series, depths, 3, "warm#cold.txt", 1024);
  trumpet_start(&trumpet, kNodes, "warm#cold.txt");
  for (int k = 0; k < kSteps; ++k) {
    fill_step(k);
    double seconds = 60.0 * static_cast<double>(step_minutes(block.rows[1]));
    section_step(&section, block, kNodes, seconds);
    DepthSample samples[3];
    bool found[3];
    for (int d = 0; d < 3; ++d) found[d] = find_depth_sample(block, kNodes, depths[d], &samples[d]);
    series_step(&series, samples, found, seconds);
    trumpet_step(&trumpet, block, kNodes, step_stamp(block.rows[1]));
  }
  trumpet_finish(&trumpet);
  PictureRequest a = request("section.svg", PictureKind::kSection, PictureFormat::kSvg);
  PictureRequest b = request("series.svg", PictureKind::kSeries, PictureFormat::kSvg);
  PictureRequest c = request("trumpet.svg", PictureKind::kTrumpet, PictureFormat::kSvg);
  section_draw(section, a, kDefaults, 110);
  series_draw(series, b, kDefaults, 111);
  trumpet_draw(trumpet, c, kDefaults, 112);
  struct Expect {
    const PictureRequest* picture;
    std::vector<std::string> texts;
  } expects[] = {
      {&a,
       {"Ground temperature: warm#cold.txt", "Depth (m)", "Temperature (°C)", "Time",
        "2008-04-15"}},
      {&b,
       {"Ground temperature at depth: warm#cold.txt", "Temperature (°C)", "0.5 m", "1.5 m",
        "7 m (not in the profile)", "0 °C", "Time"}},
      {&c,
       {"Yearly min, max (solid) and mean (dashed): warm#cold.txt", "Depth (m)", "Temperature (°C)",
        "2008 (partial)", "partial years: 2008-04-14 to 2008-04-15", "mean"}},
  };
  for (const Expect& e : expects) {
    std::string svg = slurp(e.picture->name);
    ASSERT_EQ(svg.rfind("<?xml", 0), 0u) << e.picture->name;
    std::vector<std::string> texts = svg_texts(svg);
    for (const std::string& t : e.texts)
      EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end())
          << e.picture->name << ": " << t;
  }
}

TEST_F(Pictures, ProfileWithoutStepsStillGivesAPicture) {
  SectionPicture p;
  section_start(&p, kNodes, "empty.txt", 1024);
  PictureRequest pdf = request("empty.pdf", PictureKind::kSection, PictureFormat::kPdf);
  section_draw(p, pdf, kDefaults, 110);
  std::string bytes = slurp(pdf.name);
  EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
}

// With --colour-range the same temperature has the same colour whatever
// else the profile holds: two profiles 3 °C apart, compared where both are
// at +2 °C.
TEST_F(Pictures, FixedColourRangeGivesTheSameColours) {
  FigureControls fixed;
  fixed.colour_min = -10.0;
  fixed.colour_max = 10.0;
  SectionPicture a, b;
  fill_section(&a, 0.0);
  fill_section(&b, 3.0);
  PictureRequest pa = request("a.png", PictureKind::kSection, PictureFormat::kPng);
  PictureRequest pb = request("b.png", PictureKind::kSection, PictureFormat::kPng);
  section_draw(a, pa, fixed, 110);
  section_draw(b, pb, fixed, 110);
  DecodedPng ia = decode_png(pa.name), ib = decode_png(pb.name);
  ASSERT_TRUE(ia.ok && ib.ok);
  // +2.5 °C: 0.5 m in the first, 1.1 m in the second (the middle of a class).
  int x = static_cast<int>(kPageWidth * (section_area().left + section_area().right) / 2);
  int ya = section_row(0.5, 0.0, 2.0), yb = section_row(1.1, 0.0, 2.0);
  EXPECT_EQ(ia.r(x, ya), ib.r(x, yb));
  EXPECT_EQ(ia.g(x, ya), ib.g(x, yb));
  EXPECT_EQ(ia.b(x, ya), ib.b(x, yb));
  // Without it each takes its own range and the colours differ.
  section_draw(a, pa, kDefaults, 110);
  section_draw(b, pb, kDefaults, 110);
  ia = decode_png(pa.name);
  ib = decode_png(pb.name);
  EXPECT_NE(ia.b(x, ya), ib.b(x, yb));
}

// Fourteen depths, fourteen line colours; on a vector page the text is at
// least 7 pt once the figure is printed 8.5 cm (241 pt) wide.
TEST_F(Pictures, SeriesColoursStayDistinctAndTextPrintsLargeEnough) {
  double depths[14];
  for (int i = 0; i < 14; ++i) depths[i] = 0.1 * (13 - i) + 0.05;
  SeriesPicture series;
  series_start(&series, depths, 14, "many.txt", 1024);
  for (int k = 0; k < kSteps; ++k) {
    fill_step(k);
    DepthSample samples[14];
    bool found[14];
    for (int d = 0; d < 14; ++d)
      found[d] = find_depth_sample(block, kNodes, depths[d], &samples[d]);
    series_step(&series, samples, found, 60.0 * static_cast<double>(step_minutes(block.rows[1])));
  }
  PictureRequest svg = request("many.svg", PictureKind::kSeries, PictureFormat::kSvg);
  series_draw(series, svg, kDefaults, 111);
  std::string text = slurp(svg.name);
  std::set<std::string> strokes;
  std::regex polyline("<polyline[^>]*stroke=\"(#[0-9a-fA-F]{6})\"");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), polyline);
       it != std::sregex_iterator(); ++it)
    strokes.insert((*it)[1]);
  strokes.erase("#000000");
  EXPECT_GE(strokes.size(), 14u);
  std::regex font("font-size=\"([0-9.]+)\"");
  int fonts = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), font); it != std::sregex_iterator();
       ++it, ++fonts)
    EXPECT_GE(std::stod((*it)[1]) * 241.0 / kVectorPageWidth, 7.0);
  EXPECT_GT(fonts, 10);
}

// Nodes every metre to 4 m; winter, summer and winter steps a year, 2001 to
// 2005. In 2003 and 2004 the layer at 2 m stays above 0 °C all year over the
// permafrost at 3 m: a talik from 1.575 m (the minimum's rise between 1 m and
// 2 m) to 2 + 0.85 / 1.5 m (its fall between 2 m and 3 m).
constexpr int kTalikNodes = 5;
constexpr double kTalikTop = 1.0 + 1.15 / 2.0, kTalikBase = 2.0 + 0.85 / 1.5;

void fill_talik_step(int year, int day) {
  bool talik = year == 2003 || year == 2004;
  bool summer = day == 183;
  const double winter_t[] = {263, 270, 272, 272.5, 272.8};
  const double talik_winter[] = {263, 272, 274, 272.5, 272.8};
  const double summer_t[] = {283, 276, 272.5, 272.6, 272.9};
  const double talik_summer[] = {283, 276, 274.5, 272.6, 272.9};
  const double* t = summer ? (talik ? talik_summer : summer_t) : (talik ? talik_winter : winter_t);
  for (int j = 1; j <= kTalikNodes; ++j) {
    NodeRow& r = block.rows[j];
    r = {};
    r.year = year;
    r.day_of_year = day;
    r.depth = j - 1.0;
    r.grtemp = t[j - 1];
  }
}

// Every step of the talik profile to each picture given (started) and to
// the talik reading, as the pictures pass feeds them.
void feed_talik_profile(SectionPicture* section, TrumpetPicture* trumpet, TalikYears* taliks) {
  for (int year = 2001; year <= 2005; ++year)
    for (int day : {1, 183, 365}) {
      fill_talik_step(year, day);
      StepStamp at = step_stamp(block.rows[1]);
      talik_years_step(taliks, block, kTalikNodes, at);
      if (section)
        section_step(section, block, kTalikNodes, 60.0 * static_cast<double>(at.minutes));
      if (trumpet) trumpet_step(trumpet, block, kTalikNodes, at);
    }
  talik_years_finish(taliks);
  if (trumpet) trumpet_finish(trumpet);
}

// The outline is what drawing the talik adds to the plot area: dashes at
// its top and base, within 2003 and 2004, and nothing else.
TEST_F(Pictures, SectionOutlinesTheTalikOfItsYears) {
  TalikYears taliks;
  SectionPicture p;
  section_start(&p, kTalikNodes, "talik.txt", 1024);
  feed_talik_profile(&p, nullptr, &taliks);
  ASSERT_TRUE(talik_in(taliks, 2003) && talik_in(taliks, 2004));
  EXPECT_FALSE(talik_in(taliks, 2002) || talik_in(taliks, 2005));
  PictureRequest with = request("with.png", PictureKind::kSection, PictureFormat::kPng);
  PictureRequest without = request("without.png", PictureKind::kSection, PictureFormat::kPng);
  section_draw(p, without, kDefaults, 110);
  p.taliks = &taliks;
  section_draw(p, with, kDefaults, 110);
  DecodedPng a = decode_png(with.name), b = decode_png(without.name);
  ASSERT_TRUE(a.ok && b.ok);

  PlotArea area = section_area();
  // The time axis: the first step (2001-01-01) to the last (2005-12-31).
  auto minutes = [](int year, int day) {
    NodeRow r{};
    r.year = year;
    r.day_of_year = day;
    return static_cast<double>(step_stamp(r).minutes);
  };
  double t0 = minutes(2001, 1), t1 = minutes(2005, 365);
  auto column = [&](int year) {
    return kPageWidth *
           (area.left + (area.right - area.left) * (minutes(year, 1) - t0) / (t1 - t0));
  };
  int top_row = section_row(kTalikTop, 0.0, 4.0), base_row = section_row(kTalikBase, 0.0, 4.0);
  int changed_top = 0, changed_base = 0, stray = 0;
  int x_from = static_cast<int>(kPageWidth * area.left) + 3;
  int x_to = static_cast<int>(kPageWidth * area.right) - 3;
  int y_from = static_cast<int>(kPageHeight * (1.0 - area.top)) + 3;
  int y_to = static_cast<int>(kPageHeight * (1.0 - area.bottom)) - 3;
  for (int y = y_from; y <= y_to; ++y)
    for (int x = x_from; x <= x_to; ++x) {
      if (a.r(x, y) == b.r(x, y) && a.g(x, y) == b.g(x, y) && a.b(x, y) == b.b(x, y)) continue;
      bool in_years = x >= column(2003) - 3 && x <= column(2005) + 3;
      if (in_years && std::abs(y - top_row) <= 2)
        ++changed_top;
      else if (in_years && std::abs(y - base_row) <= 2)
        ++changed_base;
      else if (!(in_years && y > top_row && y < base_row &&
                 (std::abs(x - static_cast<int>(column(2003))) <= 2 ||
                  std::abs(x - static_cast<int>(column(2005))) <= 2)))
        ++stray;  // not an edge of the outline
    }
  // Dashes along both years: at least a third of the two years' width.
  double width = column(2005) - column(2003);
  EXPECT_GT(changed_top, width / 3);
  EXPECT_GT(changed_base, width / 3);
  EXPECT_EQ(stray, 0);
}

TEST_F(Pictures, SectionCaptionNamesTheOutlineOnlyWithATalik) {
  TalikYears taliks;
  SectionPicture p;
  section_start(&p, kTalikNodes, "talik.txt", 1024);
  feed_talik_profile(&p, nullptr, &taliks);
  p.taliks = &taliks;
  PictureRequest svg = request("talik.svg", PictureKind::kSection, PictureFormat::kSvg);
  section_draw(p, svg, kDefaults, 110);
  std::vector<std::string> texts = svg_texts(slurp(svg.name));
  const std::string caption = "dashed: the talik's top and base, per year";
  EXPECT_NE(std::find(texts.begin(), texts.end(), caption), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Ground temperature: talik.txt"), texts.end());
  // Without a talik year, no caption.
  TalikYears none;
  p.taliks = &none;
  section_draw(p, svg, kDefaults, 110);
  texts = svg_texts(slurp(svg.name));
  EXPECT_EQ(std::find(texts.begin(), texts.end(), caption), texts.end());
}

// The trumpet's years: by default the last complete ones; named years in
// their place (a year the profile does not hold said under the title); a
// talik year marked in the legend.
TEST_F(Pictures, TrumpetDrawsTheNamedYearsAndMarksTalikYears) {
  struct Case {
    std::vector<std::int32_t> years;
    std::vector<std::string> present, absent;
  } cases[] = {
      {{}, {"2001", "2002", "2003 (talik)", "2004 (talik)", "2005"}, {"2003", "2004"}},
      {{2004, 1991, 2002},
       {"2002", "2004 (talik)", "not in the profile: 1991"},
       {"2001", "2003 (talik)", "2005"}},
  };
  for (const Case& c : cases) {
    TalikYears taliks;
    TrumpetPicture t;
    trumpet_start(&t, kTalikNodes, "talik.txt");
    trumpet_pick_years(&t, c.years.data(), static_cast<int>(c.years.size()));
    feed_talik_profile(nullptr, &t, &taliks);
    t.taliks = &taliks;
    PictureRequest svg = request("trumpet.svg", PictureKind::kTrumpet, PictureFormat::kSvg);
    trumpet_draw(t, svg, kDefaults, 112);
    std::vector<std::string> texts = svg_texts(slurp(svg.name));
    for (const std::string& s : c.present)
      EXPECT_NE(std::find(texts.begin(), texts.end(), s), texts.end()) << s;
    for (const std::string& s : c.absent)
      EXPECT_EQ(std::find(texts.begin(), texts.end(), s), texts.end()) << s;
  }
}

}  // namespace
}  // namespace depthseries
