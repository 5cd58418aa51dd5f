#include "app/plot/canvas.h"

#include <plplot.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/plot/date_ticks.h"
#include "recordio/common/conditions.h"
#include "recordio/ending/termination.h"

namespace depthseries {

namespace {

struct Rgb {
  int r, g, b;
};

// Background, ink, grid, then ten line colours that stay apart in print and
// for the common colour vision deficiencies.
constexpr Rgb kPalette[] = {
    {255, 255, 255}, {0, 0, 0},      {190, 190, 190}, {31, 119, 180}, {214, 39, 40},
    {44, 160, 44},   {255, 127, 14}, {148, 103, 189}, {140, 86, 75},  {227, 119, 194},
    {127, 127, 127}, {188, 189, 34}, {23, 190, 207},
};

struct OpenPicture {
  int unit;
  char name[kPictureNameMax + 1];
};
OpenPicture current;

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

void canvas_open(const PictureRequest& request, int unit) {
  current.unit = unit;
  std::snprintf(current.name, sizeof current.name, "%s", request.name);
  std::FILE* f = std::fopen(request.name, "wb");
  if (!f) {
    char note[300];
    std::snprintf(note, sizeof note, "cannot write the picture: %s", std::strerror(errno));
    raise_severe_with_note(kCondOpenFailure, unit, request.name, note);
  }
  plsexit(on_library_error);
  plsdev(device_of(request.format));
  // The library owns the file from here and closes it at the end of the page.
  plsfile(f);
  plspage(0.0, 0.0, kPageWidth, kPageHeight, 0, 0);
  plscmap0n(static_cast<PLINT>(sizeof kPalette / sizeof kPalette[0]));
  for (std::size_t i = 0; i < sizeof kPalette / sizeof kPalette[0]; ++i)
    plscol0(static_cast<PLINT>(i), kPalette[i].r, kPalette[i].g, kPalette[i].b);
  plinit();
  pladv(0);
  plschr(0.0, 0.9);
  plcol0(kInkColour);
}

void canvas_close() { plend1(); }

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
  int n = date_ticks(t0, t1, ticks);
  double tick = (y_top - y_bottom) * 0.015;
  for (int i = 0; i < n; ++i) {
    double x = ticks[i].seconds;
    pljoin(x, y_bottom, x, y_bottom + tick);
    pljoin(x, y_top, x, y_top - tick);
    double at = t1 > t0 ? (x - t0) / (t1 - t0) : 0.5;
    plmtex("b", 1.6, at, 0.5, ticks[i].label);
  }
  char caption[40];
  date_caption(t0, t1, caption, sizeof caption);
  plmtex("b", 3.4, 0.5, 0.5, caption);
  plmtex("l", 3.6, 0.5, 0.5, y_label);
}

void canvas_title(const char* text) {
  plcol0(kInkColour);
  plmtex("t", 1.2, 0.5, 0.5, text);
}

void canvas_escape(const char* text, char* out, std::size_t cap) {
  std::size_t n = 0;
  for (; *text && n + 2 < cap; ++text) {
    if (*text == '#') out[n++] = '#';
    out[n++] = *text;
  }
  out[n] = '\0';
}

void canvas_line_legend(const LegendLine* lines, int count) {
  std::size_t n = static_cast<std::size_t>(count);
  std::vector<PLINT> opts(n, PL_LEGEND_LINE), text_colours(n, kInkColour), colours(n), styles(n);
  std::vector<PLINT> zeros(n, 0);
  std::vector<PLFLT> widths(n), zero_reals(n, 0.0);
  std::vector<const char*> texts(n), no_symbols(n, "");
  for (std::size_t i = 0; i < n; ++i) {
    colours[i] = lines[i].colour;
    styles[i] = lines[i].style;
    widths[i] = lines[i].width;
    texts[i] = lines[i].text;
  }
  PLFLT legend_width, legend_height;
  pllegend(&legend_width, &legend_height, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX,
           PL_POSITION_RIGHT | PL_POSITION_OUTSIDE | PL_POSITION_VIEWPORT, 0.02, 0.0, 0.05,
           kBackgroundColour, kInkColour, 1, 0, 0, count, opts.data(), 1.0, 0.9, 1.6, 0.0,
           text_colours.data(), texts.data(), zeros.data(), zeros.data(), zero_reals.data(),
           zero_reals.data(), colours.data(), styles.data(), widths.data(), zeros.data(),
           zero_reals.data(), zeros.data(), no_symbols.data());
}

}  // namespace depthseries
