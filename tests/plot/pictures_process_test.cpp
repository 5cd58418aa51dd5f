// The real program making every picture and product from the example
// profile in one pass, and the picture requests it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/e2e_support.h"
#include "tests/support/profile_model.h"
#include "tests/support/tool_check.h"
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
    GTEST_SKIP() << "needs the pictures, which this build left out (libplplot-dev "
                    "plplot-driver-cairo pkg-config, or -DDEPTHSERIES_PLOT=OFF)";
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
  EXPECT_EQ(thaw.rfind("time,thaw_depth_m,reached_bottom,surface_frozen,surface_thaw_m,"
                       "talik_bottom_m\n2008-04-14T00:00,",
                       0),
            0u)
      << thaw;
  EXPECT_EQ(std::count(thaw.begin(), thaw.end(), '\n'), 1 + 72);  // a line per step
  EXPECT_EQ(thaw.find('\r'), std::string::npos);
  std::string layer = read_file(dir.file("layer.csv"));
  EXPECT_EQ(layer.rfind("year,active_layer_m,reached_bottom,max_thaw_m,max_thaw_time,first_time,"
                        "last_time,steps,complete,coverage,longest_gap_days\n2008,",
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
  EXPECT_EQ(r.err, "");  // a depth window inside the profile: no word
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
               {"--time-range", "2008-13-01:2009-01-01"},
               // A side above 10000 would take gigabytes to draw.
               {"--plot-size", "10001x400"},
               {"--plot-size", "20000x20000"},
               // Numbers as every option takes them: no hexadecimal.
               {"--depth-range", "0x0:0x1"},
               {"--colour-range", "-0x8:0x8"}};
  for (const Case& c : wrong) {
    ChildResult bad = run({"--plot", "section:w.png", c.option, c.value, profile});
    EXPECT_EQ(bad.status, 3) << c.option << " " << c.value;
    EXPECT_NE(bad.err.find(c.value), std::string::npos) << bad.err;
  }
  EXPECT_FALSE(file_exists(dir.file("w.png")));
}

// A depth window that holds nothing the pictures show: drawn as asked, and
// said on standard error with what there is.
TEST_F(PicturesProcess, DepthWindowOutsideTheProfile) {
  ChildResult r = run({"--depth-range", "5:6", "-d", "0.1,0.5", "--plot", "section:s.png", "--plot",
                       "series:r.png", profile});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "depthseries: warning: --depth-range 5:6 lies outside the profile, whose nodes run "
            "from 0 m to 0.61 m: the section and trumpet pictures show no data\n"
            "depthseries: warning: --depth-range 5:6 holds none of the depths given: the series "
            "pictures show no data\n");
  EXPECT_TRUE(file_exists(dir.file("s.png")));
  EXPECT_TRUE(file_exists(dir.file("r.png")));
  // A window that holds one of the depths: the series is drawn, no word.
  ChildResult some = run({"--depth-range", "0.4:6", "-d", "0.1,0.5", "--plot", "series:r.png",
                          "--plot", "trumpet:t.png", profile});
  EXPECT_EQ(some.status, 0);
  EXPECT_EQ(some.err, "");
}

#ifdef HAVE_PICTURE_DECODER
// A title with a byte that is not UTF-8 (a Latin-1 name, a title typed in
// another encoding), which the drawing library would drop whole: shown with
// U+FFFD in the byte's place, from the profile's name and from --plot-title.
TEST_F(PicturesProcess, TitleBytesThatAreNotUtf8) {
  std::string latin1 = dir.file("Ny-\xC5lesund.txt");
  write_file(latin1, read_file(profile));
  ChildResult named = run({"--plot", "section:n.svg", latin1});
  ASSERT_EQ(named.status, 0) << named.err;
  ChildResult titled = run({"--plot", "section:t.svg", "--plot-title", "Site \xB3 #3", profile});
  ASSERT_EQ(titled.status, 0) << titled.err;
  struct Case {
    const char* file;
    const char* title;
  } const cases[] = {{"n.svg", "Ground temperature: Ny-\xEF\xBF\xBDlesund.txt"},
                     {"t.svg", "Site \xEF\xBF\xBD #3"}};
  for (const Case& c : cases) {
    std::vector<std::string> texts = svg_texts(read_file(dir.file(c.file)));
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.title), texts.end()) << c.file;
  }
}
#endif

#ifdef HAVE_PICTURE_DECODER
// A time window that holds no step of the profile: every picture says so
// (not that the profile has no steps, nor that the depth is not in it), and
// the run is a success, as the other outputs hold the whole profile.
TEST_F(PicturesProcess, TimeWindowWithoutAStep) {
  ChildResult r =
      run({"--time-range", "2009-01-01:2009-02-01", "-d", "0.1:a.txt", "--plot", "section:s.svg",
           "--plot", "series:r.svg", "--plot", "trumpet:t.svg", profile});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"s.svg", "r.svg", "t.svg"}) {
    std::vector<std::string> texts = svg_texts(read_file(dir.file(name)));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "no time step within --time-range"),
              texts.end())
        << name;
    for (const std::string& t : texts) {
      EXPECT_EQ(t.find("in the profile"), std::string::npos) << name << ": " << t;
    }
  }
}
#endif

#ifdef HAVE_PICTURE_DECODER
// The longest seam in a rendered picture, in pixels. A seam pixel is lighter
// than its two neighbours across the seam (left and right, or above and
// below), which are of one tinted colour (a class of the field, not text or
// the white page), and lies between them and white: the page showing
// through where two shapes of one class meet. A lighter class at the corner
// of a step between classes looks the same for a pixel or two; a seam runs
// on along its shapes' edge.
int longest_seam(const DecodedPng& png) {
  auto at = [&](int x, int y, int c) {
    return static_cast<int>(png.rgb[(static_cast<std::size_t>(y) * png.width + x) * 3 + c]);
  };
  auto seam = [&](int x, int y, int dx, int dy) {
    int lo = 255, hi = 0;
    double least = 1.0, most = 0.0;
    for (int c = 0; c < 3; ++c) {
      int a = at(x - dx, y - dy, c), b = at(x + dx, y + dy, c);
      if (std::abs(a - b) > 2) return false;
      lo = std::min(lo, a);
      hi = std::max(hi, a);
      if (255 - a < 24) continue;
      double toward_white = static_cast<double>(at(x, y, c) - a) / (255 - a);
      least = std::min(least, toward_white);
      most = std::max(most, toward_white);
    }
    return hi - lo >= 6 && least > 0.08 && most - least <= 0.08;
  };
  int longest = 0;
  for (int x = 1; x + 1 < png.width; ++x)
    for (int y = 1, run = 0; y + 1 < png.height; ++y) {
      run = seam(x, y, 1, 0) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  for (int y = 1; y + 1 < png.height; ++y)
    for (int x = 1, run = 0; x + 1 < png.width; ++x) {
      run = seam(x, y, 0, 1) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  return longest;
}

// The section's field, drawn as shapes of one class each (each reaching
// under its neighbours, and outlined in its own colour by the drawing
// library), shows no seam when its SVG and PDF are rendered as a user's
// viewer does (librsvg, poppler), at two sizes and scales: on the example
// and on a generated month of hourly steps (columns of a few pixels). The
// check itself is shown a seam first: two rectangles of one colour meeting
// at a fractional edge.
TEST_F(PicturesProcess, RenderedSectionHasNoSeams) {
  if (std::string why =
          missing_tools({{"rsvg-convert", "librsvg2-bin"}, {"pdftoppm", "poppler-utils"}});
      !why.empty())
    GTEST_SKIP() << why;
  write_file(dir.file("seam.svg"),
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
             "<rect width=\"100\" height=\"100\" fill=\"#fff\"/>"
             "<rect x=\"10\" y=\"10\" width=\"40.5\" height=\"80\" fill=\"#d6604d\"/>"
             "<rect x=\"50.5\" y=\"10\" width=\"40\" height=\"80\" fill=\"#d6604d\"/></svg>");
  ASSERT_EQ(run_child({"rsvg-convert", "-o", dir.file("seam.png"), dir.file("seam.svg")},
                      StdinSource::null())
                .status,
            0);
  DecodedPng known = decode_png(dir.file("seam.png"));
  ASSERT_TRUE(known.ok);
  EXPECT_EQ(longest_seam(known), 80);

  ProfileModel m;
  model_start(&m, 40, 3.0, 100, "\n");
  char line[512];
  model_header(m, line, sizeof line);
  std::string month = line;
  for (int hour = 0; hour < 30 * 24; ++hour, model_next_hour(&m))
    for (int i = 0; i < m.nodes; ++i) {
      model_row(m, i, line, sizeof line);
      month += line;
    }
  write_file(dir.file("month.txt"), month);
  for (const std::string& source : {profile, dir.file("month.txt")}) {
    for (const char* size : {"440x300", "1000x420"}) {
      SCOPED_TRACE(source + " " + size);
      ChildResult r =
          run({"--plot-size", size, "--plot", "section:s.svg", "--plot", "section:s.pdf", source});
      ASSERT_EQ(r.status, 0) << r.err;
      std::vector<std::vector<std::string>> renders = {
          {"rsvg-convert", "-z", "1", "-o", dir.file("r.png"), dir.file("s.svg")},
          {"rsvg-convert", "-z", "1.61", "-o", dir.file("r.png"), dir.file("s.svg")},
          {"pdftoppm", "-r", "72", "-png", "-singlefile", dir.file("s.pdf"), dir.file("r")},
          {"pdftoppm", "-r", "133", "-png", "-singlefile", dir.file("s.pdf"), dir.file("r")}};
      for (const std::vector<std::string>& render : renders) {
        SCOPED_TRACE(render[0] + " " + render[2]);
        ChildResult c = run_child(render, StdinSource::null());
        ASSERT_EQ(c.status, 0) << c.err;
        DecodedPng png = decode_png(dir.file("r.png"));
        ASSERT_TRUE(png.ok);
        // A pixel or two at the corner of a step; no seam through a shape.
        EXPECT_LT(longest_seam(png), 8);
      }
    }
  }
}
#endif

TEST_F(PicturesProcess, SectionAndTrumpetNeedNoDepth) {
  ChildResult r = run({"--plot", "section:s.png", "--plot", "trumpet:t.svg", profile});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_exists(dir.file("s.png")));
  EXPECT_TRUE(file_exists(dir.file("t.svg")));
}

#ifdef HAVE_PICTURE_DECODER
// --trumpet-years picks the trumpet's years; one the profile does not hold
// is named under the title.
TEST_F(PicturesProcess, TrumpetYearsAreTheNamedOnes) {
  ChildResult r = run({"--plot", "trumpet:t.svg", "--trumpet-years", "2008,1991", profile});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> texts = svg_texts(read_file(dir.file("t.svg")));
  for (const char* t : {"2008 (partial)", "not in the profile: 1991"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
}
#endif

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
      {{"--plot", "trumpet:s.png", "--trumpet-years", "2008,,2009", profile},
       "depthseries: trumpet years need YEAR[,YEAR]..., each once, at most 10: '2008,,2009'\n"},
      {{"--plot", "trumpet:s.png", "--trumpet-years", "2008,2008", profile},
       "depthseries: trumpet years need YEAR[,YEAR]..., each once, at most 10: '2008,2008'\n"},
      {{"--plot", "trumpet:s.png", "--trumpet-years", "1,2,3,4,5,6,7,8,9,10,11", profile},
       "depthseries: trumpet years need YEAR[,YEAR]..., each once, at most 10: "
       "'1,2,3,4,5,6,7,8,9,10,11'\n"},
      {{"--plot", "trumpet:s.png", "--trumpet-years", "20081", profile},
       "depthseries: trumpet years need YEAR[,YEAR]..., each once, at most 10: '20081'\n"},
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

#ifndef HAVE_PICTURE_DECODER
// The tests that decode the pictures, where libpng is missing.
constexpr char kNoDecoder[] = "needs libpng, not installed (apt-get install libpng-dev)";
TEST_F(PicturesProcess, DateLabelsNeverTouch) { GTEST_SKIP() << kNoDecoder; }
TEST_F(PicturesProcess, TimeWindowWithoutAStep) { GTEST_SKIP() << kNoDecoder; }
TEST_F(PicturesProcess, RenderedSectionHasNoSeams) { GTEST_SKIP() << kNoDecoder; }
TEST_F(PicturesProcess, TitleBytesThatAreNotUtf8) { GTEST_SKIP() << kNoDecoder; }
TEST_F(PicturesProcess, TrumpetYearsAreTheNamedOnes) { GTEST_SKIP() << kNoDecoder; }
#endif

}  // namespace
