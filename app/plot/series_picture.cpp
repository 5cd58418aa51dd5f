/*
 * Gathers and draws temperature against time at the requested depths. series_start sets up one
 * bucket value per depth, copies the depths and builds an escaped title; series_step, called once
 * a step, adds each depth's temperature, or NaN where the depth was not found; series_draw, after
 * the last step, sizes the legend, picks the temperature and time ranges, and draws every depth
 * inside the depth window as band and line, then the box, the no-data text and the legend. Values
 * stay in kelvin and become °C only as they are drawn.
 */
#include "app/plot/series_picture.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "app/output/made_name.h"
#include "app/plot/canvas.h"
#include "profile/depth_search.h"
#include "profile/melting_point.h"

namespace depthseries {

namespace {

// Opacity of the minimum-maximum band.
constexpr double kBandAlpha = 0.25;

// Draws the runs of columns where depth i has values, broken at gaps in
// time: the band, then the line.
void draw_depth(const SeriesPicture& p, int i, int colour, bool band, std::vector<PLFLT>* xs,
                std::vector<PLFLT>* ys) {
  int columns = p.columns.count;
  int c = 0;
  // Each pass skips the columns with no mean, then takes a run of columns with one, ending just
  // past a column followed by a gap in time, so no band or line bridges a gap.
  while (c < columns) {
    while (c < columns && std::isnan(bucket_mean(p.columns, c, i))) ++c;
    int first = c;
    while (c < columns && !std::isnan(bucket_mean(p.columns, c, i))) {
      ++c;
      if (bucket_gap_after(p.columns, c - 1)) break;
    }
    int n = c - first;
    // Empty only when the skip reached the last column, which also ends the loop.
    if (n == 0) continue;
    // The band is one closed polygon: the maxima left to right, then the minima right to left.
    if (band) {
      xs->clear();
      ys->clear();
      for (int k = first; k < c; ++k) {
        xs->push_back(bucket_time(p.columns, k));
        ys->push_back(bucket_max(p.columns, k, i) - kMeltingPointK);
      }
      for (int k = c - 1; k >= first; --k) {
        xs->push_back(bucket_time(p.columns, k));
        ys->push_back(bucket_min(p.columns, k, i) - kMeltingPointK);
      }
      PLINT r, g, b;
      PLFLT a;
      // The band takes the depth's colour at kBandAlpha opacity; the entry is then set back to
      // opaque so the line drawn over it is solid.
      plgcol0a(colour, &r, &g, &b, &a);
      plscol0a(colour, r, g, b, kBandAlpha);
      plcol0(colour);
      // A lone column would give a polygon of two points, so its band is left out.
      if (n > 1) plfill(static_cast<PLINT>(xs->size()), xs->data(), ys->data());
      plscol0a(colour, r, g, b, 1.0);
    }
    xs->clear();
    ys->clear();
    for (int k = first; k < c; ++k) {
      xs->push_back(bucket_time(p.columns, k));
      ys->push_back(bucket_mean(p.columns, k, i) - kMeltingPointK);
    }
    plcol0(colour);
    plwidth(1.5);
    // One column cannot make a line, so it is drawn as a single point.
    if (n == 1)
      plpoin(1, xs->data(), ys->data(), 17);
    else
      plline(n, xs->data(), ys->data());
    plwidth(1.0);
  }
}

bool has_values(const SeriesPicture& p, int i) {
  for (int c = 0; c < p.columns.count; ++c)
    if (!std::isnan(bucket_mean(p.columns, c, i))) return true;
  return false;
}

// Each depth's colour: its rank among the depths drawn, shallowest first.
std::vector<int> depth_colours(const SeriesPicture& p, const std::vector<bool>& shown) {
  std::size_t n = p.depths.size();
  std::vector<int> order;
  for (std::size_t i = 0; i < n; ++i)
    if (shown[i]) order.push_back(static_cast<int>(i));
  // Being stable, the sort keeps depths that are equal in the order given.
  std::stable_sort(order.begin(), order.end(), [&p](int a, int b) {
    return p.depths[static_cast<std::size_t>(a)] < p.depths[static_cast<std::size_t>(b)];
  });
  // Depths not shown keep kInkColour. With depths 5, 0.5 and 2 all shown, the order is 1, 2, 0:
  // 0.5 m gets kFirstLineColour, 2 m the next, 5 m the one after.
  std::vector<int> colour(n, kInkColour);
  for (std::size_t r = 0; r < order.size(); ++r)
    colour[static_cast<std::size_t>(order[r])] = kFirstLineColour + static_cast<int>(r);
  canvas_sequential_lines(static_cast<int>(order.size()));
  return colour;
}

}  // namespace

void series_start(SeriesPicture* p, const double* depths, int depth_count, const char* profile_name,
                  int columns) {
  buckets_init(&p->columns, depth_count, columns, true);
  p->depths.assign(depths, depths + depth_count);
  char name[260];
  canvas_escape(output_base_name(profile_name), name, sizeof name);
  std::snprintf(p->title, sizeof p->title, "Ground temperature at depth: %s", name);
}

void series_step(SeriesPicture* p, const DepthSample* samples, const bool* found, double seconds) {
  double t[kProfileBlockRows];
  int n = p->columns.values;
  for (int i = 0; i < n; ++i)
    t[i] = found[i] ? samples[i].grtemp : std::numeric_limits<double>::quiet_NaN();
  buckets_add(&p->columns, seconds, t);
}

void series_draw(const SeriesPicture& p, const PictureRequest& request,
                 const FigureControls& figure, int unit) {
  canvas_open(request, figure, unit);
  int columns = p.columns.count;
  int depths = p.columns.values;
  // The legend's room: its longest text and the line sample beside it.
  std::size_t longest = 10;  // "min to max", "0 °C"
  for (int i = 0; i < depths; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "%g m (not in the profile)",
                  p.depths[static_cast<std::size_t>(i)]);
    // A depth with no values shows the suffix in the legend, so its full text counts; any other is
    // measured without the suffix.
    if (columns > 0 && !has_values(p, i))
      longest = std::max(longest, std::strlen(text));
    else
      longest = std::max(longest, std::strlen(text) - 22);
  }
  // Room right of the plot in text heights: with the longest text at 10 characters, 0.7 × 10 + 4.5
  // = 11.5.
  canvas_viewport(request, figure, 0.7 * static_cast<double>(longest) + 4.5);
  canvas_title(p.title, figure);
  // The depth window keeps the depths inside it.
  std::vector<bool> shown(static_cast<std::size_t>(depths), true);
  for (int i = 0; i < depths; ++i) {
    double d = p.depths[static_cast<std::size_t>(i)];
    if (d < figure.depth_top || d > figure.depth_bottom) shown[static_cast<std::size_t>(i)] = false;
  }
  std::vector<int> colours = depth_colours(p, shown);
  // Starting both at 0 keeps the dashed 0 °C line inside the range.
  double lo = 0.0, hi = 0.0;
  bool band = false;
  for (int c = 0; c < columns; ++c) {
    // One column holding more than one step turns the bands on for every depth.
    if (p.columns.steps[c] > 1) band = true;
    for (int i = 0; i < depths; ++i) {
      if (!shown[static_cast<std::size_t>(i)]) continue;
      double a = bucket_min(p.columns, c, i), b = bucket_max(p.columns, c, i);
      if (std::isfinite(a)) lo = std::min(lo, a - kMeltingPointK);
      if (std::isfinite(b)) hi = std::max(hi, b - kMeltingPointK);
    }
  }
  // Padding is 5% of the span plus 0.1 °C: from −3 to 7 it is 0.6, so the axis runs from −3.6 to
  // 7.6.
  double pad = (hi - lo) * 0.05 + 0.1;
  lo -= pad;
  hi += pad;
  double t0 = columns ? bucket_time(p.columns, 0) : 0.0;
  double t1 = columns ? bucket_time(p.columns, columns - 1) : 1.0;
  // Nothing in the time window: the axis shows the window asked for.
  if (columns == 0 && std::isfinite(figure.time_from)) {
    t0 = figure.time_from;
    t1 = figure.time_to;
  }
  // A single column, or a window whose end is not past its start, gets half an hour each side so
  // the axis has width.
  if (!(t1 > t0)) {
    t0 -= 1800.0;
    t1 += 1800.0;
  }
  plwind(t0, t1, lo, hi);

  // 0 °C, where the ground at that depth thaws or freezes.
  plcol0(kInkColour);
  pllsty(2);
  pljoin(t0, 0.0, t1, 0.0);
  pllsty(1);

  std::vector<PLFLT> xs, ys;
  for (int i = 0; i < depths; ++i)
    if (shown[static_cast<std::size_t>(i)])
      draw_depth(p, i, colours[static_cast<std::size_t>(i)], band, &xs, &ys);
  canvas_time_box(t0, t1, lo, hi, "Temperature (°C)");
  char none[120];
  if (columns == 0)
    plptex(0.5 * (t0 + t1), 0.5 * (lo + hi), 1.0, 0.0, 0.5,
           figure_no_steps_text(figure, none, sizeof none));

  // The legend: one entry per depth drawn (in the order given), the band
  // when there is one, then the 0 °C line.
  std::vector<LegendLine> legend;
  for (int i = 0; i < depths; ++i) {
    if (!shown[static_cast<std::size_t>(i)]) continue;
    LegendLine l = {{}, colours[static_cast<std::size_t>(i)], 1, 1.5};
    std::snprintf(l.text, sizeof l.text, "%g m%s", p.depths[static_cast<std::size_t>(i)],
                  columns == 0 || has_values(p, i) ? "" : " (not in the profile)");
    legend.push_back(l);
  }
  if (band) {
    // The swatch of the bands: the colour of the middle depth drawn.
    int drawn = static_cast<int>(std::count(shown.begin(), shown.end(), true));
    // The middle rank: with three depths drawn, 3 / 2 = 1, the colour of the second-shallowest.
    int like = drawn > 0 ? kFirstLineColour + drawn / 2 : kInkColour;
    LegendLine l = {"min to max", canvas_band_swatch(like, kBandAlpha), 1, 1.0};
    l.box = true;
    legend.push_back(l);
  }
  legend.push_back({"0 °C", kInkColour, 2, 1.0});
  canvas_line_legend(legend.data(), static_cast<int>(legend.size()));
  canvas_close();
}

}  // namespace depthseries
