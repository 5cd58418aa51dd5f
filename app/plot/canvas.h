// The drawing surface of one picture, over the plotting library: the page,
// the colours every picture shares, the time axis and text escaping.
#pragma once

#include <cstddef>

#include "app/output/output_commit.h"
#include "app/output/output_file.h"
#include "app/plot/figure_controls.h"
#include "app/plot/plot_request.h"
#include "app/plot/plot_text.h"

namespace depthseries {

// Default page size: pixels for PNG; points for SVG and PDF, where the text
// stays at 7 pt or more when the figure is printed 8.5 cm (241 pt) wide.
constexpr int kPageWidth = 1200;
constexpr int kPageHeight = 700;
constexpr int kVectorPageWidth = 440;
constexpr int kVectorPageHeight = 300;
// The page width over the text size (font size, points on a vector page);
// a PNG for the screen takes smaller text.
constexpr double kPageWidthPerTextSize = 33.0;
constexpr double kPngWidthPerTextSize = 52.0;

// The plot area as fractions of the page (y from the bottom).
struct PlotArea {
  double left, right, bottom, top;
};

// The plot area of a page of the given size, with margins measured in the
// text's height: room for the axis labels left and below, the title above,
// and `right_chars` text heights on the right (a legend or colour bar).
PlotArea canvas_plot_area(const PictureRequest& request, const FigureControls& figure,
                          double right_chars);

// The time columns a picture keeps: about one a pixel of its plot area's
// width (two a point on a vector page, which is looked at enlarged).
int canvas_plot_columns(const PictureRequest& request, const FigureControls& figure);

// Colour indices of the shared palette (map 0).
constexpr int kBackgroundColour = 0;
constexpr int kInkColour = 1;
constexpr int kGridColour = 2;
constexpr int kFirstLineColour = 3;

// The page size a picture is drawn at.
void canvas_page_size(const PictureRequest& request, const FigureControls& figure, int* width,
                      int* height);

// The file the pictures drawn next go to: an output file of the pass, open
// (its temporary made), finished and put in place by the pass; the page's
// problems are asked of canvas_problem. nullptr: each picture goes to its
// request's name through an output file of the canvas's own, put in place
// when its page ends, and a problem ends the run (drawing outside a pass).
void canvas_draw_into(OutputFile* file);
// The problem of the last page drawn into the pass's file: a write error
// the library met or did not look at, a page it wrote nothing of.
[[nodiscard]] OutputProblem canvas_problem();

// Starts the picture's page on its file. `unit` names the picture in a
// diagnostic when its file cannot be written.
void canvas_open(const PictureRequest& request, const FigureControls& figure, int unit);

// Colours kFirstLineColour + 0 .. count-1 of the palette become `count`
// distinct colours of one sequential map, light-dark order by rank (0 the
// first, count-1 the last), so that an ordered quantity reads as ordered.
void canvas_sequential_lines(int count);
// A colour after those of canvas_sequential_lines: colour `like` at the
// opacity `alpha`, for a legend's swatch of a band drawn so. Returns it.
int canvas_band_swatch(int like, double alpha);
// Finishes the page and writes the file out (the library closes its stream).
void canvas_close();

// Sets the viewport to canvas_plot_area's.
void canvas_viewport(const PictureRequest& request, const FigureControls& figure,
                     double right_chars);

// The viewport as fractions of the page, and the world window in it; y_top
// may be larger or smaller than y_bottom (depth grows downward).
void canvas_frame(double vx0, double vx1, double vy0, double vy1, double x0, double x1,
                  double y_bottom, double y_top);

// Box with a date-labelled bottom axis for times t0..t1 (seconds since
// 1970), and a plain numeric left axis labelled `y_label`.
void canvas_time_box(double t0, double t1, double y_bottom, double y_top, const char* y_label);

// One line of a legend: its text, and the colour, style and width of its
// line; a box entry shows a filled patch of the colour (with its opacity).
struct LegendLine {
  char text[40];
  int colour;
  int style;
  double width;
  bool box = false;
};

// The legend right of the viewport, a line a entry.
void canvas_line_legend(const LegendLine* lines, int count);

// How many label characters fit along the viewport's width.
double canvas_axis_room();

// Title over the viewport: the figure's own title when one was given.
void canvas_title(const char* text, const FigureControls& figure);

}  // namespace depthseries
