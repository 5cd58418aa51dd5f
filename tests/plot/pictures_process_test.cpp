// The real program making every picture and product from the example
// profile in one pass, and the picture requests it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/e2e_support.h"
#ifdef HAVE_PICTURE_DECODER
#include "tests/plot/picture_files.h"
#endif

namespace {

class PicturesProcess : public ::testing::Test {
 protected:
  TempDir dir;
  // A copy: the program locks the profile file it reads against writers, and
  // tests running at the same time would find the shared example locked.
  std::string profile = dir.file("soil_profile.txt");
  void SetUp() override {
#ifndef DEPTHSERIES_HAVE_PICTURES
    GTEST_SKIP() << "pictures are not in this build (no PLplot, or -DDEPTHSERIES_PLOT=OFF)";
#endif
    write_file(profile, read_file(std::string(EXAMPLES_DIR) + "/soil_profile.txt"));
  }
  ChildResult run(const std::vector<std::string>& args) {
    return run_child(program_argv(args), StdinSource::null(), dir.path());
  }
};

TEST_F(PicturesProcess, EveryPictureAndProductInOnePass) {
  ChildResult plain = run({"-d", "0.1:plain.txt", profile});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ChildResult r =
      run({"-d", "0.1:a.txt", "-d", "0.5:b.txt", "--plot", "section:section.png", "--plot",
           "series:series.svg", "--plot=trumpet:trumpet.pdf", "--plot", "section:section.SVG",
           "--thaw", "thaw.csv", "--active-layer", "layer.csv", "--yearly", "yearly.csv", profile});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(dir.file("a.txt")), read_file(dir.file("plain.txt")));
#ifdef HAVE_PICTURE_DECODER
  DecodedPng png = decode_png(dir.file("section.png"));
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 1200);
  EXPECT_EQ(png.height, 700);
  for (const char* name : {"series.svg", "section.SVG"}) {
    std::vector<std::string> texts = svg_texts(read_file(dir.file(name)));
    bool titled = false;
    for (const std::string& t : texts)
      titled = titled || t.find("soil_profile.txt") != std::string::npos;
    EXPECT_TRUE(titled) << name;
  }
#endif
  EXPECT_EQ(read_file(dir.file("trumpet.pdf")).rfind("%PDF-", 0), 0u);
  std::string thaw = read_file(dir.file("thaw.csv"));
  EXPECT_EQ(thaw.rfind("time,thaw_depth_m,reached_bottom,surface_frozen\n2008-04-14T00:00,", 0), 0u)
      << thaw;
  EXPECT_EQ(std::count(thaw.begin(), thaw.end(), '\n'), 1 + 72);  // a line per step
  EXPECT_EQ(thaw.find('\r'), std::string::npos);
  std::string layer = read_file(dir.file("layer.csv"));
  EXPECT_EQ(layer.rfind("year,active_layer_m,reached_bottom,max_thaw_m,max_thaw_time,first_time,"
                        "last_time,steps,complete\n2008,",
                        0),
            0u)
      << layer;
  std::string yearly = read_file(dir.file("yearly.csv"));
  EXPECT_EQ(std::count(yearly.begin(), yearly.end(), '\n'), 3);
}

#ifdef HAVE_PICTURE_DECODER
// The date labels under the plot area of a PNG, as runs of ink: label
// characters are a few pixels apart and labels much further, so runs split
// at gaps wider than a space. Returns the runs' widths.
std::vector<int> label_widths(const DecodedPng& png) {
  auto dark = [&png](int x, int y) { return png.r(x, y) + png.g(x, y) + png.b(x, y) < 300; };
  // The frame's bottom: the lowest row inked across most of the page (a
  // line between two pixel rows is grey in both).
  auto grey = [&png](int x, int y) { return png.r(x, y) + png.g(x, y) + png.b(x, y) < 600; };
  int frame = -1;
  for (int y = png.height - 1; y > 0 && frame < 0; --y) {
    int n = 0;
    for (int x = 0; x < png.width; ++x) n += grey(x, y);
    if (n > png.width / 2) frame = y;
  }
  // The labels: the first rows with ink below it, up to the next blank row.
  int top = frame + 2;
  auto inked = [&](int y) {
    for (int x = 0; x < png.width; ++x)
      if (dark(x, y)) return true;
    return false;
  };
  while (top < png.height && !inked(top)) ++top;
  int bottom = top;
  while (bottom < png.height && inked(bottom)) ++bottom;
  std::vector<int> widths;
  int start = -1, last = -1;
  constexpr int kGap = 12;  // wider than a space at the default size
  for (int x = 0; x < png.width; ++x) {
    bool ink = false;
    for (int y = top; y < bottom; ++y) ink = ink || dark(x, y);
    if (!ink) continue;
    if (start >= 0 && x - last > kGap) {
      widths.push_back(last - start + 1);
      start = -1;
    }
    if (start < 0) start = x;
    last = x;
  }
  if (start >= 0) widths.push_back(last - start + 1);
  return widths;
}

// No two date labels touch: on the example (three days, hourly), a six-year
// daily profile and a profile of one step, as series and section.
TEST_F(PicturesProcess, DateLabelsNeverTouch) {
  std::vector<RowText> six_years;
  for (int day = 0; day < 6 * 365; ++day)
    for (RowText r : example_rows()) {
      r.year = std::to_string(2001 + day / 365);
      r.day = std::to_string(1 + day % 365);
      r.hour = "0";
      six_years.push_back(r);
    }
  write_file(dir.file("six.txt"), profile_text(3, 15, six_years));
  write_file(dir.file("one.txt"), profile_text(3, 15, example_rows()));
  for (const std::string& source : {profile, dir.file("six.txt"), dir.file("one.txt")}) {
    for (const char* kind : {"series", "section"}) {
      SCOPED_TRACE(source + " " + kind);
      ChildResult r = run({"-d", "0.1:x.txt", "--plot", std::string(kind) + ":p.png", source});
      ASSERT_EQ(r.status, 0) << r.err;
      DecodedPng png = decode_png(dir.file("p.png"));
      ASSERT_TRUE(png.ok);
      std::vector<int> widths = label_widths(png);
      ASSERT_GE(widths.size(), 1u);
      // A run as wide as two labels would be two labels run together: the
      // widest label ("04-14 12:00") is about 150 pixels at this size.
      for (int w : widths) EXPECT_LT(w, 200);
      if (source != dir.file("one.txt")) {
        EXPECT_GE(widths.size(), 3u);
      }
    }
  }
}
#endif

// The figure controls reach the picture; wrong values are refused.
TEST_F(PicturesProcess, FigureControls) {
  ChildResult r = run({"--plot", "section:s.png", "--plot-size", "640x400", "--plot-title",
                       "Site #3", "--time-range", "2008-04-15:2008-04-16T12:00", "--depth-range",
                       "0:0.3", "--colour-range", "-8:8", profile});
  ASSERT_EQ(r.status, 0) << r.err;
#ifdef HAVE_PICTURE_DECODER
  DecodedPng png = decode_png(dir.file("s.png"));
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 400);
#endif
  ChildResult svg = run({"--plot", "series:s.svg", "-d", "0.1:x.txt", "--plot-title", "Site #3",
                         "--plot-size", "300x200", profile});
  ASSERT_EQ(svg.status, 0) << svg.err;
  std::string text = read_file(dir.file("s.svg"));
  EXPECT_NE(text.find("width=\"300pt\""), std::string::npos);
#ifdef HAVE_PICTURE_DECODER
  std::vector<std::string> texts = svg_texts(text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Site #3"), texts.end());
#endif
  struct Case {
    const char* option;
    const char* value;
  } wrong[] = {{"--plot-size", "50x50"},
               {"--plot-size", "800"},
               {"--colour-range", "5:-5"},
               {"--colour-range", "a:b"},
               {"--depth-range", "1:0"},
               {"--time-range", "2008-04-16:2008-04-15"},
               {"--time-range", "2008-13-01:2009-01-01"}};
  for (const Case& c : wrong) {
    ChildResult bad = run({"--plot", "section:w.png", c.option, c.value, profile});
    EXPECT_EQ(bad.status, 3) << c.option << " " << c.value;
    EXPECT_NE(bad.err.find(c.value), std::string::npos) << bad.err;
  }
  EXPECT_FALSE(file_exists(dir.file("w.png")));
}

TEST_F(PicturesProcess, SectionAndTrumpetNeedNoDepth) {
  ChildResult r = run({"--plot", "section:s.png", "--plot", "trumpet:t.svg", profile});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_exists(dir.file("s.png")));
  EXPECT_TRUE(file_exists(dir.file("t.svg")));
}

TEST_F(PicturesProcess, RefusedRequestsTouchNoFile) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--plot", "series:s.png", profile},
       "depthseries: the series picture needs a depth (use --depth): 's.png'\n"},
      {{"--plot", "contour:s.png", profile},
       "depthseries: unknown picture kind (section, series or trumpet): 'contour:s.png'\n"},
      {{"--plot", "section:s.gif", profile},
       "depthseries: picture file needs the extension .png, .svg or .pdf: 'section:s.gif'\n"},
      {{"--plot", "s.png", profile},
       "depthseries: picture needs KIND:FILE (section, series or trumpet): 's.png'\n"},
      {{"--plot", "section:", profile}, "depthseries: empty file name in 'section:'\n"},
      {{"--plot", "section:s.png", "--plot", "trumpet:s.png", profile},
       "depthseries: two outputs write the same file: 's.png'\n"},
  };
  for (const Case& c : cases) {
    ChildResult r = run(c.args);
    EXPECT_EQ(r.status, 3) << c.message;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.message);
  }
  EXPECT_FALSE(file_exists(dir.file("s.png")));
}

TEST_F(PicturesProcess, UnwritablePictureEndsTheRunBeforeAnyProduct) {
  ChildResult r =
      run({"--thaw", "thaw.csv", "--plot", "section:" + dir.file("none/s.png"), profile});
  // Refused as every output file is: the user's words and the folder's hint.
  EXPECT_EQ(r.status, 29) << r.err;
  EXPECT_NE(r.err.find("none/s.png: file not found"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
  EXPECT_FALSE(file_exists(dir.file("thaw.csv")));
}

}  // namespace
