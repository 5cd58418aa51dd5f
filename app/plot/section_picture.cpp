#include "app/plot/section_picture.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/output/made_name.h"
#include "app/plot/canvas.h"
#include "profile/melting_point.h"

namespace depthseries {

namespace {

// Shades on each side of 0 °C.
constexpr int kShadesPerSide = 10;
constexpr int kLevels = 2 * kShadesPerSide + 1;

// Blue through white to red: cold below 0 °C, warm above.
void diverging_colour_map() {
  PLFLT pos[] = {0.0, 0.25, 0.5, 0.75, 1.0};
  PLFLT r[] = {5 / 255.0, 67 / 255.0, 247 / 255.0, 214 / 255.0, 103 / 255.0};
  PLFLT g[] = {48 / 255.0, 147 / 255.0, 247 / 255.0, 96 / 255.0, 0 / 255.0};
  PLFLT b[] = {97 / 255.0, 195 / 255.0, 247 / 255.0, 77 / 255.0, 31 / 255.0};
  plscmap1n(256);
  plscmap1l(1, 5, pos, r, g, b, nullptr);
}

void no_data(const char* why) {
  plcol0(kInkColour);
  plwind(0.0, 1.0, 0.0, 1.0);
  plbox("bc", 0.0, 0, "bc", 0.0, 0);
  plptex(0.5, 0.5, 1.0, 0.0, 0.5, why);
}

}  // namespace

void section_start(SectionPicture* p, int node_count, const char* profile_name) {
  buckets_init(&p->columns, node_count, kSectionColumns, false);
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

void section_draw(const SectionPicture& p, const PictureRequest& request, int unit) {
  canvas_open(request, unit);
  plvpor(kSectionLeft, kSectionRight, kSectionBottom, kSectionTop);
  canvas_title(p.title);
  int columns = p.columns.count;
  int nodes = p.columns.values;
  if (columns == 0) {
    no_data("no time steps in the profile");
    canvas_close();
    return;
  }
  // The shading needs two columns and two rows: a lone step or node is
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

  // Whole degrees, at least one on each side, so 0 °C is always a level.
  lo = std::min(std::floor(lo), -1.0);
  hi = std::max(std::ceil(hi), 1.0);
  PLFLT levels[kLevels];
  for (int k = 0; k <= kShadesPerSide; ++k) {
    levels[k] = lo - lo * k / kShadesPerSide;
    levels[kShadesPerSide + k] = hi * k / kShadesPerSide;
  }
  levels[kShadesPerSide] = 0.0;

  PLcGrid grid;
  grid.xg = x.data();
  grid.yg = y.data();
  grid.zg = nullptr;
  grid.nx = nx;
  grid.ny = ny;
  plwind(x.front(), x.back(), bottom, top);
  diverging_colour_map();
  plshades(rows.data(), nx, ny, nullptr, x.front(), x.back(), bottom, top, levels, kLevels, 0.0, 0,
           0.0, plfill, true, pltr1, &grid);

  // The 0 °C isotherm: where the ground thaws and freezes.
  PLFLT zero = 0.0;
  plcol0(kInkColour);
  plwidth(2.0);
  plcont(rows.data(), nx, ny, 1, nx, 1, ny, &zero, 1, pltr1, &grid);
  plwidth(1.0);
  canvas_time_box(x.front(), x.back(), bottom, top, "Depth (m)");

  PLFLT bar_width, bar_height;
  PLINT label_opts[] = {PL_COLORBAR_LABEL_RIGHT};
  const char* labels[] = {"Temperature (°C)"};
  const char* axis_opts[] = {"bcvtm"};
  PLFLT ticks[] = {0.0};
  PLINT sub_ticks[] = {0};
  PLINT value_counts[] = {kLevels};
  const PLFLT* values[] = {levels};
  plcolorbar(&bar_width, &bar_height, PL_COLORBAR_SHADE,
             PL_POSITION_RIGHT | PL_POSITION_OUTSIDE | PL_POSITION_VIEWPORT, 0.02, 0.0, 0.03, 0.96,
             kBackgroundColour, kInkColour, 1, 0.0, 0.0, 0, 0.0, 1, label_opts, labels, 1,
             axis_opts, ticks, sub_ticks, value_counts, values);
  canvas_close();
}

}  // namespace depthseries
