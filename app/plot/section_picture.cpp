#include "app/plot/section_picture.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/output/made_name.h"
#include "app/plot/canvas.h"
#include "app/plot/colour_classes.h"
#include "app/plot/isoline.h"
#include "profile/melting_point.h"

namespace depthseries {

namespace {

// Rows the field is sampled at between the top and bottom of the window:
// finer than the nodes, so that class edges follow the interpolated
// temperature rather than the node spacing.
constexpr int kFieldRows = 400;

// Blue through white to red: cold below 0 °C, warm above; t in 0..1.
void diverging(double t, int* r, int* g, int* b) {
  constexpr double pos[] = {0.0, 0.25, 0.5, 0.75, 1.0};
  constexpr int red[] = {5, 67, 247, 214, 103};
  constexpr int green[] = {48, 147, 247, 96, 0};
  constexpr int blue[] = {97, 195, 247, 77, 31};
  t = std::clamp(t, 0.0, 1.0);
  int k = std::min(static_cast<int>(t * 4.0), 3);
  double f = (t - pos[k]) / (pos[k + 1] - pos[k]);
  auto mix = [f](int a, int c) { return static_cast<int>(std::lround(a + (c - a) * f)); };
  *r = mix(red[k], red[k + 1]);
  *g = mix(green[k], green[k + 1]);
  *b = mix(blue[k], blue[k + 1]);
}

// Colour map 1 holds one colour a class: its middle's temperature on the
// diverging map, scaled by the larger side so equal warmth and cold look alike.
void class_colours(const ColourClasses& c) {
  double reach = std::max(std::fabs(c.lo), std::fabs(c.hi()));
  std::vector<PLINT> r(static_cast<std::size_t>(c.count)), g(r.size()), b(r.size());
  for (int k = 0; k < c.count; ++k) {
    double middle = c.lo + (k + 0.5) * c.step;
    int x, y, z;
    diverging(0.5 + 0.5 * middle / reach, &x, &y, &z);
    r[static_cast<std::size_t>(k)] = x;
    g[static_cast<std::size_t>(k)] = y;
    b[static_cast<std::size_t>(k)] = z;
  }
  plscmap1n(c.count);
  plscmap1(r.data(), g.data(), b.data(), c.count);
}

void no_data(const char* why) {
  plcol0(kInkColour);
  plwind(0.0, 1.0, 0.0, 1.0);
  plbox("bc", 0.0, 0, "bc", 0.0, 0);
  plptex(0.5, 0.5, 1.0, 0.0, 0.5, why);
}

// Temperature (°C) of column c at depth d, linear between the nodes that
// bracket it; NaN outside the nodes or where a node has no number.
double at_depth(const SectionPicture& p, int c, double d) {
  const std::vector<double>& z = p.depths;
  std::size_t n = z.size();
  if (n == 1) return bucket_mean(p.columns, c, 0) - kMeltingPointK;
  std::size_t j = static_cast<std::size_t>(std::upper_bound(z.begin(), z.end(), d) - z.begin());
  if (j == 0) j = 1;
  if (j >= n) j = n - 1;
  double a = z[j - 1], b = z[j];
  if (d < a - 1e-9 || d > b + 1e-9 || !(b > a)) return std::nan("");
  double ta = bucket_mean(p.columns, c, static_cast<int>(j - 1));
  double tb = bucket_mean(p.columns, c, static_cast<int>(j));
  return ta + (tb - ta) * (d - a) / (b - a) - kMeltingPointK;
}

// The field: per column, one rectangle a run of rows in the same class.
// Each rectangle reaches under its right and lower neighbours, which are
// drawn after it, so no background shows through where they meet; at a gap
// in time a column ends half a column or step past its steps, and the gap
// shows the background.
void draw_field(const SectionPicture& p, const ColourClasses& classes, const std::vector<double>& x,
                double top, double bottom) {
  int columns = static_cast<int>(x.size());
  double row_height = (bottom - top) / kFieldRows;
  int at_class[kFieldRows];
  double half =
      0.5 * std::max(column_width_seconds(p.columns.level), buckets_common_interval(p.columns));
  for (int c = 0; c < columns; ++c) {
    bool gap_before = c > 0 && bucket_gap_after(p.columns, c - 1);
    bool gap_after = bucket_gap_after(p.columns, c);
    double left = c == 0 ? x[0] : gap_before ? x[c] - half : 0.5 * (x[c - 1] + x[c]);
    double right = c + 1 == columns ? x[c] : gap_after ? x[c] + half : 0.5 * (x[c] + x[c + 1]);
    if (columns == 1) {
      left = x[0] - 1800.0;
      right = x[0] + 1800.0;
    }
    double under = c + 1 < columns && !gap_after ? 0.5 * (x[c + 1] - x[c]) : 0.0;
    int source = std::min(c, p.columns.count - 1);
    for (int r = 0; r < kFieldRows; ++r) {
      double t = at_depth(p, source, top + (r + 0.5) * row_height);
      at_class[r] = std::isnan(t) ? -1 : classes.of(t);
    }
    for (int r = 0; r < kFieldRows;) {
      int k = at_class[r], first = r;
      while (r < kFieldRows && at_class[r] == k) ++r;
      if (k < 0) continue;
      double y0 = top + first * row_height;
      double y1 = top + r * row_height + (r < kFieldRows ? 0.5 * row_height : 0.0);
      PLFLT xs[4] = {left, right + under, right + under, left};
      PLFLT ys[4] = {y0, y0, y1, y1};
      plcol1(classes.count > 1 ? static_cast<double>(k) / (classes.count - 1) : 0.0);
      plfill(4, xs, ys);
    }
  }
}

// Labels on every `every`-th class edge of the colour bar (0 °C always
// among them): every edge, or every second past ten classes, and fewer
// where the bar is too short for them, measured against the text height so
// that no two labels touch.
int bar_label_every(int classes) {
  PLFLT vx0, vx1, vy0, vy1, page_x0, page_x1, page_y0, page_y1, default_height, height;
  plgvpd(&vx0, &vx1, &vy0, &vy1);
  plgspa(&page_x0, &page_x1, &page_y0, &page_y1);
  plgchr(&default_height, &height);
  double bar = 0.96 * (vy1 - vy0) * (page_y1 - page_y0);  // mm, as drawn below
  int every = classes > 10 ? 2 : 1;
  for (int wider : {2, 4, 5, 10, 20}) {
    if (bar * every / classes >= 1.5 * height) break;
    every = std::max(every, wider);
  }
  return every;
}

// The caption under the title that tells the talik's outline.
constexpr char kTalikCaption[] = "dashed: the talik's top and base, per year";

// The title, and the caption on a line of its own under it when a talik is
// outlined.
void section_title(const SectionPicture& p, const FigureControls& figure) {
  if (!p.taliks || !any_talik(*p.taliks)) {
    canvas_title(p.title, figure);
    return;
  }
  char own[2 * kPlotTitleMax + 2];
  canvas_escape(figure.title, own, sizeof own);
  plcol0(kInkColour);
  plmtex("t", 2.4, 0.5, 0.5, figure.title[0] ? own : p.title);
  plmtex("t", 0.9, 0.5, 0.5, kTalikCaption);
}

// Each run of consecutive talik years as one closed dashed outline: along
// each year's top, down at the run's end, back along each year's base;
// clipped to the section's time span.
void draw_talik_outline(const TalikYears& t, double x_first, double x_last) {
  plcol0(kInkColour);
  pllsty(2);
  plwidth(2.0);
  std::size_t n = t.years.size();
  for (std::size_t k = 0; k < n;) {
    if (!t.years[k].talik) {
      ++k;
      continue;
    }
    std::size_t end = k + 1;
    while (end < n && t.years[end].talik && t.years[end].year == t.years[end - 1].year + 1) ++end;
    std::vector<PLFLT> xs, ys;
    auto span = [&](const TalikYear& y, double* a, double* b) {
      *a = std::max(y.start_s, x_first);
      *b = std::min(y.end_s, x_last);
      return *b > *a;
    };
    double a, b;
    for (std::size_t i = k; i < end; ++i)
      if (span(t.years[i], &a, &b)) {
        xs.insert(xs.end(), {a, b});
        ys.insert(ys.end(), {t.years[i].top_m, t.years[i].top_m});
      }
    for (std::size_t i = end; i-- > k;)
      if (span(t.years[i], &a, &b)) {
        xs.insert(xs.end(), {b, a});
        ys.insert(ys.end(), {t.years[i].bottom_m, t.years[i].bottom_m});
      }
    if (!xs.empty()) {
      xs.push_back(xs.front());
      ys.push_back(ys.front());
      plline(static_cast<PLINT>(xs.size()), xs.data(), ys.data());
    }
    k = end;
  }
  pllsty(1);
  plwidth(1.0);
}

// The 0 °C isolines, broken at each gap in time by a column of no numbers.
std::vector<Polyline> zero_isolines_with_gaps(const SectionPicture& p, const std::vector<PLFLT>& x,
                                              const std::vector<PLFLT>& y,
                                              const std::vector<PLFLT*>& rows) {
  std::vector<PLFLT> gx;
  std::vector<PLFLT*> grows;
  std::vector<PLFLT> blank(y.size(), std::nan(""));
  for (std::size_t i = 0; i < x.size(); ++i) {
    gx.push_back(x[i]);
    grows.push_back(rows[i]);
    if (i + 1 < x.size() && bucket_gap_after(p.columns, static_cast<int>(i))) {
      gx.push_back(0.5 * (x[i] + x[i + 1]));
      grows.push_back(blank.data());
    }
  }
  return zero_isolines(gx, y, grows.data());
}

}  // namespace

void section_start(SectionPicture* p, int node_count, const char* profile_name, int columns) {
  buckets_init(&p->columns, node_count, columns, false);
  p->depths.assign(static_cast<std::size_t>(node_count), 0.0);
  char name[260];
  canvas_escape(output_base_name(profile_name), name, sizeof name);
  std::snprintf(p->title, sizeof p->title, "Ground temperature: %s", name);
}

void section_step(SectionPicture* p, const ProfileBlock& block, int node_count, double seconds) {
  double t[kProfileBlockRows];
  bool first = p->columns.count == 0;
  for (int j = 0; j < node_count; ++j) {
    t[j] = block.rows[j + 1].grtemp;
    if (first) p->depths[static_cast<std::size_t>(j)] = block.rows[j + 1].depth;
  }
  buckets_add(&p->columns, seconds, t);
}

void section_draw(const SectionPicture& p, const PictureRequest& request,
                  const FigureControls& figure, int unit) {
  canvas_open(request, figure, unit);
  canvas_viewport(request, figure, kSectionRightChars);
  section_title(p, figure);
  int columns = p.columns.count;
  int nodes = p.columns.values;
  if (columns == 0 || nodes == 0) {
    char none[120];
    no_data(figure_no_steps_text(figure, none, sizeof none));
    canvas_close();
    return;
  }
  // The contour needs two columns and two rows: a lone step or node is
  // widened to a band of its own.
  int nx = std::max(columns, 2);
  int ny = std::max(nodes, 2);
  std::vector<PLFLT> x(static_cast<std::size_t>(nx)), y(static_cast<std::size_t>(ny));
  std::vector<PLFLT> cells(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
  std::vector<PLFLT*> rows(static_cast<std::size_t>(nx));
  double lo = 0.0, hi = 0.0;
  for (int i = 0; i < nx; ++i) {
    int c = std::min(i, columns - 1);
    x[i] = bucket_time(p.columns, c);
    if (columns == 1) x[i] += i == 0 ? -1800.0 : 1800.0;
    rows[i] = &cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(ny)];
    for (int j = 0; j < ny; ++j) {
      int n = std::min(j, nodes - 1);
      double celsius = bucket_mean(p.columns, c, n) - kMeltingPointK;
      rows[i][j] = celsius;
      if (std::isfinite(celsius)) {
        lo = std::min(lo, celsius);
        hi = std::max(hi, celsius);
      }
    }
  }
  for (int j = 0; j < ny; ++j) {
    int n = std::min(j, nodes - 1);
    y[j] = p.depths[static_cast<std::size_t>(n)] + (nodes == 1 && j == 1 ? 0.01 : 0.0);
  }
  double top = *std::min_element(y.begin(), y.end());
  double bottom = *std::max_element(y.begin(), y.end());
  if (!(bottom > top)) bottom = top + 0.01;
  figure_limits(figure, &top, &bottom, &lo, &hi);
  ColourClasses classes = colour_classes(lo, hi);

  plwind(x.front(), x.back(), bottom, top);
  class_colours(classes);
  std::vector<double> column_times(static_cast<std::size_t>(columns));
  for (int c = 0; c < columns; ++c) column_times[static_cast<std::size_t>(c)] = x[c];
  draw_field(p, classes, column_times, top, bottom);

  // The 0 °C isotherm: where the ground thaws and freezes, each piece one
  // line (the drawing library's contour comes as short segments, which a
  // renderer butts together with seams across the line).
  plcol0(kInkColour);
  plwidth(2.0);
  for (const Polyline& line : zero_isolines_with_gaps(p, x, y, rows))
    plline(static_cast<PLINT>(line.x.size()), line.x.data(), line.y.data());
  plwidth(1.0);
  if (p.taliks) draw_talik_outline(*p.taliks, x.front(), x.back());
  canvas_time_box(x.front(), x.back(), bottom, top, "Depth (m)");

  // The colour bar: one shade a class, a tick on every class edge and a
  // label on every edge or every second one (0 °C always among them).
  std::vector<PLFLT> levels(static_cast<std::size_t>(classes.count + 1));
  for (int k = 0; k <= classes.count; ++k) levels[static_cast<std::size_t>(k)] = classes.edge(k);
  int every = bar_label_every(classes.count);
  PLFLT bar_width, bar_height;
  PLINT label_opts[] = {PL_COLORBAR_LABEL_RIGHT};
  const char* labels[] = {"Temperature (°C)"};
  const char* axis_opts[] = {"bcvtm"};
  PLFLT ticks[] = {classes.step * every};
  PLINT sub_ticks[] = {every};
  PLINT value_counts[] = {classes.count + 1};
  const PLFLT* values[] = {levels.data()};
  plcolorbar(&bar_width, &bar_height, PL_COLORBAR_SHADE,
             PL_POSITION_RIGHT | PL_POSITION_OUTSIDE | PL_POSITION_VIEWPORT, 0.02, 0.0, 0.03, 0.96,
             kBackgroundColour, kInkColour, 1, 0.0, 0.0, 0, 0.0, 1, label_opts, labels, 1,
             axis_opts, ticks, sub_ticks, value_counts, values);
  canvas_close();
}

}  // namespace depthseries
