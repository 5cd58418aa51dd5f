#include "app/plot/canvas.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/plot/date_ticks.h"
#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"
#include "recordio/platform/platform.h"

namespace depthseries {

namespace {

// The library's character height against the font size it sets, and a
// digit's width against that height (the widest of the label characters).
constexpr double kCharHeightPerSize = 0.83;
constexpr double kDigitWidthPerCharHeight = 0.8;

struct Rgb {
  int r, g, b;
};

// Background, ink, grid; the line colours follow (canvas_sequential_lines).
constexpr Rgb kPalette[] = {{255, 255, 255}, {0, 0, 0}, {190, 190, 190}};

// A perceptually ordered map, dark purple through blue to green, readable
// in grey and for the common colour vision deficiencies. Its lightest end
// (a yellow-green) is left out: thin lines of it hardly show on white.
constexpr Rgb kSequential[] = {
    {68, 1, 84},    {72, 40, 120},  {62, 74, 137},  {49, 104, 142}, {38, 130, 142},
    {31, 158, 137}, {53, 183, 121}, {109, 205, 89}, {180, 222, 44},
};
constexpr int kSequentialStops = sizeof kSequential / sizeof kSequential[0];

Rgb sequential_at(double t) {
  double at = std::clamp(t, 0.0, 1.0) * (kSequentialStops - 1);
  int k = std::min(static_cast<int>(at), kSequentialStops - 2);
  double f = at - k;
  auto mix = [f](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
  const Rgb& a = kSequential[k];
  const Rgb& b = kSequential[k + 1];
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

// The page being drawn. The library's error handler takes no context, so
// the canvas keeps the one page it draws at a time here.
struct Canvas {
  int unit = 0;
  char name[kPictureNameMax + 1] = {};
  OutputFile* target = nullptr;  // the pass's file, or nullptr
  OutputFile* file = nullptr;    // the file of the page under way
  std::FILE* stream = nullptr;
  StreamCheck check;
  OutputProblem problem;
  int lines = 0;  // colours canvas_sequential_lines made
};
Canvas current;

// A picture drawn outside a pass: its own file, put in place at its end.
struct OwnFile {
  OutputCommit commit;
  OutputFile file;
};
OwnFile& own_file() {
  static OwnFile own;
  return own;
}

// The library ends the process on an error it cannot go on from: end it the
// program's way instead, naming the picture.
int on_library_error(PLCHAR_VECTOR message) {
  char note[300];
  std::snprintf(note, sizeof note, "the picture could not be drawn: %s",
                message && *message ? message : "plotting library error");
  raise_severe_with_note(kCondWriteError, current.unit, current.name, note);
}

const char* device_of(PictureFormat f) {
  switch (f) {
    case PictureFormat::kPng:
      return "pngcairo";
    // The library's own SVG device keeps text as text (searchable,
    // selectable); the cairo one turns every glyph into a path.
    case PictureFormat::kSvg:
      return "svg";
    case PictureFormat::kPdf:
      return "pdfcairo";
  }
  return "pngcairo";
}

}  // namespace

namespace {

double text_ratio(const PictureRequest& request) {
  return request.format == PictureFormat::kPng ? kPngWidthPerTextSize : kPageWidthPerTextSize;
}

}  // namespace

PlotArea canvas_plot_area(const PictureRequest& request, const FigureControls& figure,
                          double right_chars) {
  int width, height;
  canvas_page_size(request, figure, &width, &height);
  // One text height as a share of the page's width and of its height.
  double across = kCharHeightPerSize / text_ratio(request);
  double up = across * width / height;
  PlotArea a{6.0 * across, 1.0 - (right_chars + 1.0) * across, 4.6 * up,
             1.0 - 3.8 * up};  // two title lines fit
  // A page too small for its text still gets a plot area.
  if (a.right - a.left < 0.2) a.right = a.left + 0.2;
  if (a.top - a.bottom < 0.2) a.bottom = a.top - 0.2;
  return a;
}

int canvas_plot_columns(const PictureRequest& request, const FigureControls& figure) {
  // The most columns kept: memory is columns times nodes.
  constexpr int kColumnsMin = 64, kColumnsMax = 2048;
  int width, height;
  canvas_page_size(request, figure, &width, &height);
  PlotArea a = canvas_plot_area(request, figure, 7.5);
  double per_unit = request.format == PictureFormat::kPng ? 1.0 : 2.0;
  int columns = static_cast<int>((a.right - a.left) * width * per_unit);
  return std::clamp(columns, kColumnsMin, kColumnsMax);
}

void canvas_viewport(const PictureRequest& request, const FigureControls& figure,
                     double right_chars) {
  PlotArea a = canvas_plot_area(request, figure, right_chars);
  plvpor(a.left, a.right, a.bottom, a.top);
}

void canvas_page_size(const PictureRequest& request, const FigureControls& figure, int* width,
                      int* height) {
  bool vector = request.format != PictureFormat::kPng;
  *width = figure.width ? figure.width : vector ? kVectorPageWidth : kPageWidth;
  *height = figure.height ? figure.height : vector ? kVectorPageHeight : kPageHeight;
}

void canvas_draw_into(OutputFile* file) { current.target = file; }

OutputProblem canvas_problem() { return current.problem; }

void canvas_open(const PictureRequest& request, const FigureControls& figure, int unit) {
  current.unit = unit;
  std::snprintf(current.name, sizeof current.name, "%s", request.name);
  current.problem = {};
  current.file = current.target;
  if (current.file == nullptr) {
    OwnFile& own = own_file();
    if (OutputProblem p = own.file.prepare(request.name, unit, &own.commit))
      raise_output_problem(p);
    if (OutputProblem p = own.file.open()) raise_output_problem(p);
    current.file = &own.file;
  }
  // The library writes through a stream of ours over the file's handle, so
  // that no write error it does not look at goes unseen.
  current.stream = platform_write_stream(current.file->handle(), &current.check);
  if (current.stream == nullptr)
    raise_output_problem(current.file->write_problem(current.check.error));
  plsexit(on_library_error);
  plsdev(device_of(request.format));
  // The library closes the stream at the end of the page.
  plsfile(current.stream);
  int width, height;
  canvas_page_size(request, figure, &width, &height);
  plspage(0.0, 0.0, width, height, 0, 0);
  plscmap0n(static_cast<PLINT>(sizeof kPalette / sizeof kPalette[0]));
  for (std::size_t i = 0; i < sizeof kPalette / sizeof kPalette[0]; ++i)
    plscol0(static_cast<PLINT>(i), kPalette[i].r, kPalette[i].g, kPalette[i].b);
  plinit();
  pladv(0);
  // The text keeps its share of the page whatever the size: measured in
  // millimetres of the page, as the library takes it.
  PLFLT page_x0, page_x1, page_y0, page_y1;
  plgspa(&page_x0, &page_x1, &page_y0, &page_y1);
  plschr((page_x1 - page_x0) / text_ratio(request) * kCharHeightPerSize, 1.0);
  plcol0(kInkColour);
}

void canvas_sequential_lines(int count) {
  constexpr int kBase = sizeof kPalette / sizeof kPalette[0];
  // Colours up to here on the map still read as thin lines on white.
  constexpr double kLightest = 0.75;
  // One more for canvas_band_swatch.
  plscmap0n(kBase + std::max(count, 0) + 1);
  current.lines = std::max(count, 0);
  for (int i = 0; i < count; ++i) {
    double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
    Rgb c = sequential_at(t * kLightest);
    plscol0(kFirstLineColour + i, c.r, c.g, c.b);
  }
}

int canvas_band_swatch(int like, double alpha) {
  PLINT r, g, b;
  PLFLT a;
  plgcol0a(like, &r, &g, &b, &a);
  int swatch = kFirstLineColour + current.lines;
  plscol0a(swatch, r, g, b, alpha);
  return swatch;
}

void canvas_close() {
  plend1();
  // A library that left the stream open: its last bytes go out here.
  if (!current.check.closed) (void)std::fclose(current.stream);
  current.stream = nullptr;
  if (current.check.error != 0) {
    current.problem = current.file->write_problem(current.check.error);
  } else if (current.check.bytes == 0) {
    // A surface the library could not allocate draws nothing, silently.
    current.problem = {kCondWriteError, current.unit, current.file->name(), 0,
                       "the plotting library wrote nothing of the picture (out of memory?)"};
  }
  if (current.file != current.target) {
    // Drawn outside a pass: the picture is put in place alone.
    OwnFile& own = own_file();
    if (!current.problem) current.problem = own.file.finish();
    if (!current.problem) current.problem = own.commit.put_in_place();
    if (current.problem) raise_output_problem(current.problem);
  }
}

void canvas_frame(double vx0, double vx1, double vy0, double vy1, double x0, double x1,
                  double y_bottom, double y_top) {
  plvpor(vx0, vx1, vy0, vy1);
  plwind(x0, x1, y_bottom, y_top);
}

void canvas_time_box(double t0, double t1, double y_bottom, double y_top, const char* y_label) {
  plcol0(kInkColour);
  plwidth(1.0);
  plbox("bc", 0.0, 0, "bcnstv", 0.0, 0);
  DateTick ticks[kDateTicksMax];
  int n = date_ticks(t0, t1, canvas_axis_room(), ticks);
  double tick = (y_top - y_bottom) * 0.015;
  for (int i = 0; i < n; ++i) {
    double x = ticks[i].seconds;
    pljoin(x, y_bottom, x, y_bottom + tick);
    pljoin(x, y_top, x, y_top - tick);
    double at = t1 > t0 ? (x - t0) / (t1 - t0) : 0.5;
    plmtex("b", 1.6, at, 0.5, ticks[i].label);
  }
  char caption[40];
  date_caption(t0, t1, canvas_axis_room(), caption, sizeof caption);
  plmtex("b", 3.4, 0.5, 0.5, caption);
  plmtex("l", 3.6, 0.5, 0.5, y_label);
}

double canvas_axis_room() {
  PLFLT vx0, vx1, vy0, vy1, default_height, height;
  plgvpd(&vx0, &vx1, &vy0, &vy1);
  PLFLT page_x0, page_x1, page_y0, page_y1;
  plgspa(&page_x0, &page_x1, &page_y0, &page_y1);
  plgchr(&default_height, &height);
  return (vx1 - vx0) * (page_x1 - page_x0) / (height * kDigitWidthPerCharHeight);
}

void canvas_title(const char* text, const FigureControls& figure) {
  plcol0(kInkColour);
  char own[3 * kPlotTitleMax + 1];  // each byte may become U+FFFD
  canvas_escape(figure.title, own, sizeof own);
  plmtex("t", 1.2, 0.5, 0.5, figure.title[0] ? own : text);
}

void canvas_line_legend(const LegendLine* lines, int count) {
  std::size_t n = static_cast<std::size_t>(count);
  std::vector<PLINT> opts(n, PL_LEGEND_LINE), text_colours(n, kInkColour), colours(n), styles(n);
  std::vector<PLINT> zeros(n, 0), solid(n, 0);
  std::vector<PLFLT> widths(n), zero_reals(n, 0.0), box_scales(n, 0.8), box_widths(n, 0.5);
  std::vector<const char*> texts(n), no_symbols(n, "");
  for (std::size_t i = 0; i < n; ++i) {
    if (lines[i].box) opts[i] = PL_LEGEND_COLOR_BOX;
    colours[i] = lines[i].colour;
    styles[i] = lines[i].style;
    widths[i] = lines[i].width;
    texts[i] = lines[i].text;
  }
  PLFLT legend_width, legend_height;
  pllegend(&legend_width, &legend_height, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX,
           PL_POSITION_RIGHT | PL_POSITION_OUTSIDE | PL_POSITION_VIEWPORT, 0.02, 0.0, 0.05,
           kBackgroundColour, kInkColour, 1, 0, 0, count, opts.data(), 1.0, 0.9, 1.6, 0.0,
           text_colours.data(), texts.data(), colours.data(), solid.data(), box_scales.data(),
           box_widths.data(), colours.data(), styles.data(), widths.data(), zeros.data(),
           zero_reals.data(), zeros.data(), no_symbols.data());
}

}  // namespace depthseries
