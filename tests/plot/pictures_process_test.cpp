// The real program making every picture and product from the example
// profile in one pass, and the picture requests it refuses.
#include <gtest/gtest.h>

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
  EXPECT_EQ(r.status, 30) << r.err;
  EXPECT_NE(r.err.find("cannot write the picture"), std::string::npos) << r.err;
  EXPECT_FALSE(file_exists(dir.file("thaw.csv")));
}

}  // namespace
