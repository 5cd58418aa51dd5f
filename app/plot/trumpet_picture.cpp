#include "app/plot/trumpet_picture.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/permafrost/thaw_depth.h"
#include "app/plot/canvas.h"

namespace depthseries {

namespace {

// Text heights right of the plot area: the legend of years.
constexpr double kRightChars = 8.5;

void clear_year(TrumpetPicture* p) {
  std::fill(p->min.begin(), p->min.end(), std::numeric_limits<double>::infinity());
  std::fill(p->max.begin(), p->max.end(), -std::numeric_limits<double>::infinity());
  std::fill(p->sum.begin(), p->sum.end(), 0.0);
  std::fill(p->taken.begin(), p->taken.end(), 0);
}

void keep_year(TrumpetPicture* p) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  TrumpetYear& y = p->kept[p->years_seen % kTrumpetYears];
  y.year = p->year;
  std::size_t n = static_cast<std::size_t>(p->nodes);
  y.min.resize(n);
  y.mean.resize(n);
  y.max.resize(n);
  for (std::size_t j = 0; j < n; ++j) {
    bool any = p->taken[j] > 0;
    y.min[j] = any ? p->min[j] : nan;
    y.max[j] = any ? p->max[j] : nan;
    y.mean[j] = any ? p->sum[j] / static_cast<double>(p->taken[j]) : nan;
  }
  ++p->years_seen;
}

// One curve against depth, split where a node has no number.
void depth_curve(const std::vector<double>& kelvin, const std::vector<double>& depths) {
  std::vector<PLFLT> xs, ys;
  auto flush = [&] {
    if (xs.size() > 1) plline(static_cast<PLINT>(xs.size()), xs.data(), ys.data());
    if (xs.size() == 1) plpoin(1, xs.data(), ys.data(), 17);
    xs.clear();
    ys.clear();
  };
  for (std::size_t j = 0; j < kelvin.size(); ++j) {
    if (std::isnan(kelvin[j])) {
      flush();
      continue;
    }
    xs.push_back(kelvin[j] - kMeltingPointK);
    ys.push_back(depths[j]);
  }
  flush();
}

}  // namespace

void trumpet_start(TrumpetPicture* p, int node_count, const char* profile_name) {
  std::size_t n = static_cast<std::size_t>(node_count);
  p->nodes = node_count;
  p->depths.assign(n, 0.0);
  p->min.assign(n, 0.0);
  p->max.assign(n, 0.0);
  p->sum.assign(n, 0.0);
  p->taken.assign(n, 0);
  p->open = false;
  p->year = 0;
  p->years_seen = 0;
  char name[260];
  canvas_escape(canvas_base_name(profile_name), name, sizeof name);
  std::snprintf(p->title, sizeof p->title, "Yearly min, max (solid) and mean (dashed): %s", name);
}

void trumpet_step(TrumpetPicture* p, const ProfileBlock& block, int node_count, std::int32_t year) {
  if (!p->open) {
    for (int j = 0; j < node_count; ++j)
      p->depths[static_cast<std::size_t>(j)] = block.rows[j + 1].depth;
  }
  if (p->open && year != p->year) keep_year(p);
  if (!p->open || year != p->year) {
    clear_year(p);
    p->open = true;
    p->year = year;
  }
  for (int j = 0; j < node_count; ++j) {
    double t = block.rows[j + 1].grtemp;
    if (std::isnan(t)) continue;
    std::size_t k = static_cast<std::size_t>(j);
    if (t < p->min[k]) p->min[k] = t;
    if (t > p->max[k]) p->max[k] = t;
    p->sum[k] += t;
    ++p->taken[k];
  }
}

void trumpet_finish(TrumpetPicture* p) {
  if (p->open) keep_year(p);
  p->open = false;
}

void trumpet_draw(const TrumpetPicture& p, const PictureRequest& request,
                  const FigureControls& figure, int unit) {
  canvas_open(request, figure, unit);
  canvas_viewport(request, figure, kRightChars);
  int kept = std::min(p.years_seen, kTrumpetYears);
  int first = p.years_seen - kept;
  char title[400];
  if (p.years_seen > kept)
    std::snprintf(title, sizeof title, "%s (last %d of %d years)", p.title, kept, p.years_seen);
  else
    std::snprintf(title, sizeof title, "%s", p.title);
  canvas_title(title, figure);

  double lo = 0.0, hi = 0.0;
  for (int k = first; k < p.years_seen; ++k) {
    const TrumpetYear& y = p.kept[k % kTrumpetYears];
    for (std::size_t j = 0; j < y.min.size(); ++j) {
      if (std::isfinite(y.min[j])) lo = std::min(lo, y.min[j] - kMeltingPointK);
      if (std::isfinite(y.max[j])) hi = std::max(hi, y.max[j] - kMeltingPointK);
    }
  }
  double pad = (hi - lo) * 0.05 + 0.1;
  lo -= pad;
  hi += pad;
  double top = p.depths.empty() ? 0.0 : *std::min_element(p.depths.begin(), p.depths.end());
  double bottom = p.depths.empty() ? 1.0 : *std::max_element(p.depths.begin(), p.depths.end());
  if (!(bottom > top)) bottom = top + 0.01;
  figure_limits(figure, &top, &bottom, &lo, &hi);
  plwind(lo, hi, bottom, top);

  // Years in order on one sequential map: the latest the darkest.
  canvas_sequential_lines(kept);
  for (int k = first; k < p.years_seen; ++k) {
    const TrumpetYear& y = p.kept[k % kTrumpetYears];
    plcol0(kFirstLineColour + (kept - 1 - (k - first)));
    plwidth(1.5);
    depth_curve(y.min, p.depths);
    depth_curve(y.max, p.depths);
    pllsty(2);
    plwidth(1.0);
    depth_curve(y.mean, p.depths);
    pllsty(1);
  }
  // 0 °C over the curves: where the ground at each depth thaws or freezes.
  plcol0(kInkColour);
  plwidth(1.5);
  pljoin(0.0, bottom, 0.0, top);
  plwidth(1.0);
  plbox("bcnst", 0.0, 0, "bcnstv", 0.0, 0);
  plmtex("b", 3.0, 0.5, 0.5, "Temperature (°C)");
  plmtex("l", 3.6, 0.5, 0.5, "Depth (m)");
  if (kept == 0) plptex(0.5 * (lo + hi), 0.5 * (top + bottom), 1.0, 0.0, 0.5, "no time steps");

  // One entry per year (minimum and maximum solid), the mean's style, 0 °C.
  std::vector<LegendLine> legend(static_cast<std::size_t>(kept + 2));
  for (int k = 0; k < kept; ++k) {
    LegendLine& l = legend[static_cast<std::size_t>(k)];
    l = {{}, kFirstLineColour + (kept - 1 - k), 1, 1.5};
    std::snprintf(l.text, sizeof l.text, "%d",
                  static_cast<int>(p.kept[(first + k) % kTrumpetYears].year));
  }
  legend[static_cast<std::size_t>(kept)] = {"mean", kInkColour, 2, 1.0};
  legend[static_cast<std::size_t>(kept + 1)] = {"0 °C", kInkColour, 1, 1.5};
  canvas_line_legend(legend.data(), kept + 2);
  canvas_close();
}

}  // namespace depthseries
