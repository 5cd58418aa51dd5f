// The drawing surface of one picture, over the plotting library: the page,
// the colours every picture shares, the time axis and text escaping.
#pragma once

#include <cstddef>

#include "app/plot/plot_request.h"

namespace depthseries {

// Page size in pixels (points for the vector formats).
constexpr int kPageWidth = 1200;
constexpr int kPageHeight = 700;

// Colour indices of the shared palette (map 0).
constexpr int kBackgroundColour = 0;
constexpr int kInkColour = 1;
constexpr int kGridColour = 2;
constexpr int kFirstLineColour = 3;
constexpr int kLineColours = 10;

// Opens the picture's file and starts the page. `unit` only names the
// picture in a diagnostic when its file cannot be written.
void canvas_open(const PictureRequest& request, int unit);
// Finishes the page and writes the file.
void canvas_close();

// The viewport as fractions of the page, and the world window in it; y_top
// may be larger or smaller than y_bottom (depth grows downward).
void canvas_frame(double vx0, double vx1, double vy0, double vy1, double x0, double x1,
                  double y_bottom, double y_top);

// Box with a date-labelled bottom axis for times t0..t1 (seconds since
// 1970), and a plain numeric left axis labelled `y_label`.
void canvas_time_box(double t0, double t1, double y_bottom, double y_top, const char* y_label);

// One line of a legend: its text, and the colour, style and width of its line.
struct LegendLine {
  char text[40];
  int colour;
  int style;
  double width;
};

// The legend right of the viewport, a line a entry.
void canvas_line_legend(const LegendLine* lines, int count);

// Title over the viewport.
void canvas_title(const char* text);

// Copies text for the plotting library, which takes '#' as an escape.
void canvas_escape(const char* text, char* out, std::size_t cap);

}  // namespace depthseries
