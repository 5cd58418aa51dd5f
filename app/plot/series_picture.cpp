#include "app/plot/series_picture.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/output/made_name.h"
#include "app/plot/canvas.h"
#include "profile/depth_search.h"
#include "profile/melting_point.h"

namespace depthseries {

namespace {

constexpr double kLeft = 0.08, kRight = 0.80, kBottom = 0.12, kTop = 0.90;
// Opacity of the minimum-maximum band.
constexpr double kBandAlpha = 0.25;

// Draws the runs of columns where depth i has values: the band, then the line.
void draw_depth(const SeriesPicture& p, int i, bool band, std::vector<PLFLT>* xs,
                std::vector<PLFLT>* ys) {
  int colour = kFirstLineColour + i % kLineColours;
  int columns = p.columns.count;
  int c = 0;
  while (c < columns) {
    while (c < columns && std::isnan(bucket_mean(p.columns, c, i))) ++c;
    int first = c;
    while (c < columns && !std::isnan(bucket_mean(p.columns, c, i))) ++c;
    int n = c - first;
    if (n == 0) continue;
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
      plgcol0a(colour, &r, &g, &b, &a);
      plscol0a(colour, r, g, b, kBandAlpha);
      plcol0(colour);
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

}  // namespace

void series_start(SeriesPicture* p, const double* depths, int depth_count,
                  const char* profile_name) {
  buckets_init(&p->columns, depth_count, kSeriesColumns, true);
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

void series_draw(const SeriesPicture& p, const PictureRequest& request, int unit) {
  canvas_open(request, unit);
  plvpor(kLeft, kRight, kBottom, kTop);
  canvas_title(p.title);
  int columns = p.columns.count;
  int depths = p.columns.values;
  double lo = 0.0, hi = 0.0;
  bool band = false;
  for (int c = 0; c < columns; ++c) {
    if (p.columns.steps[c] > 1) band = true;
    for (int i = 0; i < depths; ++i) {
      double a = bucket_min(p.columns, c, i), b = bucket_max(p.columns, c, i);
      if (std::isfinite(a)) lo = std::min(lo, a - kMeltingPointK);
      if (std::isfinite(b)) hi = std::max(hi, b - kMeltingPointK);
    }
  }
  double pad = (hi - lo) * 0.05 + 0.1;
  lo -= pad;
  hi += pad;
  double t0 = columns ? bucket_time(p.columns, 0) : 0.0;
  double t1 = columns ? bucket_time(p.columns, columns - 1) : 1.0;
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
  for (int i = 0; i < depths; ++i) draw_depth(p, i, band, &xs, &ys);
  canvas_time_box(t0, t1, lo, hi, "Temperature (°C)");
  if (columns == 0) plptex(0.5 * (t0 + t1), 0.5 * (lo + hi), 1.0, 0.0, 0.5, "no time steps");

  // The legend: one entry per depth, then the 0 °C line.
  std::vector<LegendLine> legend(static_cast<std::size_t>(depths + 1));
  for (int i = 0; i < depths; ++i) {
    LegendLine& l = legend[static_cast<std::size_t>(i)];
    l = {{}, kFirstLineColour + i % kLineColours, 1, 1.5};
    std::snprintf(l.text, sizeof l.text, "%g m%s", p.depths[static_cast<std::size_t>(i)],
                  has_values(p, i) ? "" : " (not in the profile)");
  }
  legend[static_cast<std::size_t>(depths)] = {"0 °C", kInkColour, 2, 1.0};
  canvas_line_legend(legend.data(), depths + 1);
  canvas_close();
}

}  // namespace depthseries
