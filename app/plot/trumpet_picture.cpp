/*
 * Builds the trumpet picture. trumpet_start sizes the per-node running statistics and resets the
 * rings, including the named years, so trumpet_pick_years must come after it. trumpet_step adds
 * each step's node temperatures; when the year span ends, keep_year stores that year's minimum,
 * mean and maximum in the picked, complete or partial ring. trumpet_finish stores the year still
 * open. trumpet_draw then plots one ring with PLplot, and the optional talik years only change
 * legend labels.
 */
#include "app/plot/trumpet_picture.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "app/output/csv_fields.h"
#include "app/output/made_name.h"
#include "app/plot/canvas.h"
#include "profile/melting_point.h"

namespace depthseries {

namespace {

// Text heights right of the plot area: the legend of years.
constexpr double kRightChars = 8.5;

bool wanted(const TrumpetPicture& p, std::int32_t year) {
  for (int k = 0; k < p.wanted_count; ++k)
    if (p.wanted[k] == year) return true;
  return false;
}

void keep_year(TrumpetPicture* p) {
  bool complete = year_span_complete(p->span);
  bool picking = p->wanted_count > 0;
  // A year not named while picking is dropped, but its statistics are still cleared so they do not
  // run into the next year.
  if (picking && !wanted(*p, p->span.year)) {
    for (RunningStats& s : p->year) running_clear(&s);
    return;
  }
  // Picking overrides the complete/partial split: a named year goes to the picked ring whether it
  // is complete or not.
  TrumpetYears& ring = picking ? p->picked : complete ? p->complete : p->partial;
  // The slot is seen modulo the ring size, so the eleventh year overwrites slot 0. seen keeps
  // counting so that drawing can find the oldest year; for example, seen 12 writes slot 2.
  TrumpetYear& y = ring.kept[ring.seen % kTrumpetYears];
  y.year = p->span.year;
  y.complete = complete;
  y.first = p->span.first;
  y.last = p->span.last;
  std::size_t n = p->year.size();
  // The slot may hold an earlier year with another node count, so its vectors are resized to the
  // current one.
  y.min.resize(n);
  y.mean.resize(n);
  y.max.resize(n);
  for (std::size_t j = 0; j < n; ++j) {
    y.min[j] = running_min(p->year[j]);
    y.max[j] = running_max(p->year[j]);
    y.mean[j] = running_mean(p->year[j]);
    // Cleared after reading, so the next year's statistics start empty.
    running_clear(&p->year[j]);
  }
  ++ring.seen;
}

// "2008-07-01 to 2008-12-31": the dates of a year's first and last steps.
std::size_t year_dates(const TrumpetYear& y, char* out, std::size_t cap) {
  char first[kCsvTimeMax], last[kCsvTimeMax];
  format_iso_time(first, y.first.row_year, y.first.row_day, y.first.row_hour, y.first.row_minute);
  format_iso_time(last, y.last.row_year, y.last.row_day, y.last.row_hour, y.last.row_minute);
  // %.10s keeps the first ten characters of each ISO time, the YYYY-MM-DD date.
  int n = std::snprintf(out, cap, "%.10s to %.10s", first, last);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// One curve against depth, split where a node has no number.
void depth_curve(const std::vector<double>& kelvin, const std::vector<double>& depths) {
  std::vector<PLFLT> xs, ys;
  // A run of two or more points is drawn as a line; a single point between NaNs is drawn as marker
  // 17, so an isolated node still shows.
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
    // Kelvin to °C by subtracting the melting point.
    xs.push_back(kelvin[j] - kMeltingPointK);
    ys.push_back(depths[j]);
  }
  flush();
}

// A year's legend text: "2012", "2012 (partial)", "2012 (talik)".
void year_label(const TrumpetPicture& p, const TrumpetYear& y, bool partial, char* out,
                std::size_t cap) {
  bool talik = p.taliks && talik_in(*p.taliks, y.year);
  // The partial flag marks every year when the partial ring is drawn; otherwise only a year that
  // is not complete gets the mark.
  std::snprintf(out, cap, "%d%s%s", static_cast<int>(y.year),
                partial || !y.complete ? " (partial)" : "", talik ? " (talik)" : "");
}

// The named years the profile does not hold, for a line under the title:
// "not in the profile: 1991, 2020"; empty when it holds them all.
void missing_years(const TrumpetPicture& p, char* out, std::size_t cap) {
  out[0] = '\0';
  std::size_t n = 0;
  // Stops once fewer than 16 characters remain, leaving room for one more entry.
  for (int k = 0; k < p.wanted_count && n + 16 < cap; ++k) {
    bool found = false;
    // Only the picked ring is searched; the static_assert on the ring size keeps every named year
    // in the ring.
    for (int i = 0; i < p.picked.seen && i < kTrumpetYears; ++i)
      found = found || p.picked.kept[i].year == p.wanted[k];
    if (found) continue;
    // The prefix goes only before the first missing year, when nothing has been written yet.
    int m = std::snprintf(out + n, cap - n, "%s%d", n == 0 ? "not in the profile: " : ", ",
                          static_cast<int>(p.wanted[k]));
    if (m > 0) n += static_cast<std::size_t>(m);
  }
}

}  // namespace

void trumpet_pick_years(TrumpetPicture* p, const std::int32_t* years, int count) {
  // The count is clamped to 0..kTrumpetYearsMax: a negative count turns picking off, and extra
  // years are ignored.
  p->wanted_count = std::min(std::max(count, 0), kTrumpetYearsMax);
  for (int k = 0; k < p->wanted_count; ++k) p->wanted[k] = years[k];
}

void trumpet_start(TrumpetPicture* p, int node_count, const char* profile_name) {
  std::size_t n = static_cast<std::size_t>(node_count);
  p->nodes = node_count;
  p->depths.assign(n, 0.0);
  p->year.resize(n);
  for (RunningStats& s : p->year) running_clear(&s);
  year_span_clear(&p->span);
  p->complete.seen = 0;
  p->partial.seen = 0;
  p->picked.seen = 0;
  p->wanted_count = 0;
  char name[260];
  canvas_escape(output_base_name(profile_name), name, sizeof name);
  std::snprintf(p->title, sizeof p->title, "Yearly min, max (solid) and mean (dashed): %s", name);
}

void trumpet_step(TrumpetPicture* p, const ProfileBlock& block, int node_count,
                  const StepStamp& time) {
  if (node_count > p->nodes) node_count = p->nodes;
  // Depths are taken only while no span is open and no year has been kept, which is the first
  // step.
  if (!p->span.open && p->complete.seen + p->partial.seen + p->picked.seen == 0) {
    for (int j = 0; j < node_count; ++j)
      p->depths[static_cast<std::size_t>(j)] = block.rows[j + 1].depth;
  }
  // The finished year is stored before this step is added, so the step counts towards the new
  // year.
  if (year_span_ends(p->span, time)) keep_year(p);
  year_span_add(&p->span, time);
  for (int j = 0; j < node_count; ++j)
    running_add(&p->year[static_cast<std::size_t>(j)], block.rows[j + 1].grtemp);
}

void trumpet_finish(TrumpetPicture* p) {
  // The span is cleared afterwards, so a second finish stores nothing.
  if (p->span.open) keep_year(p);
  year_span_clear(&p->span);
}

void trumpet_draw(const TrumpetPicture& p, const PictureRequest& request,
                  const FigureControls& figure, int unit) {
  canvas_open(request, figure, unit);
  bool picking = p.wanted_count > 0;
  // The partial ring is drawn only when not picking and no complete year exists.
  bool partial = !picking && p.complete.seen == 0;
  const TrumpetYears& drawn = picking ? p.picked : partial ? p.partial : p.complete;
  // first is the index of the oldest year still in the ring. For example, seen 13 gives kept 10
  // and first 3, and k runs 3..12 over slots 3..9 and then 0..2.
  int kept = std::min(drawn.seen, kTrumpetYears);
  int first = drawn.seen - kept;
  // The legend's room: its widest entry ("2008 (partial) (talik)").
  std::size_t widest = 4;
  for (int k = first; k < drawn.seen; ++k) {
    char label[40];
    year_label(p, drawn.kept[k % kTrumpetYears], partial, label, sizeof label);
    widest = std::max(widest, std::strlen(label));
  }
  // The right margin grows 0.7 character heights for each character beyond 4. For example, "2008
  // (partial) (talik)" has 22 characters, giving 8.5 + 12.6.
  canvas_viewport(request, figure, kRightChars + 0.7 * static_cast<double>(widest - 4));
  char title[400];
  // The count of years left out is noted only when not picking, and only when the ring has
  // overflowed.
  if (!picking && drawn.seen > kept)
    std::snprintf(title, sizeof title, "%s (last %d of %d %syears)", p.title, kept, drawn.seen,
                  partial ? "partial " : "complete ");
  else
    std::snprintf(title, sizeof title, "%s", p.title);
  // No complete year: the partial ones are drawn, and the dates they cover
  // (too long for the legend) go on a line of their own under the title; so
  // do the named years the profile does not hold.
  char dates[400] = "";
  if (partial && kept > 0) {
    std::snprintf(dates, sizeof dates, "partial years: ");
    std::size_t n = std::strlen(dates);
    for (int k = first; k < drawn.seen && n + 30 < sizeof dates; ++k) {
      // A size of 3 fits ", " and its terminator.
      if (k > first) n += static_cast<std::size_t>(std::snprintf(dates + n, 3, ", "));
      n += year_dates(drawn.kept[k % kTrumpetYears], dates + n, sizeof dates - n);
    }
  }
  // When picking, partial is false, so dates is still empty here and missing_years fills it from
  // the start.
  if (picking) missing_years(p, dates, sizeof dates);
  // The two-line title is used only when the figure has no title of its own; otherwise no dates
  // line is shown.
  if (dates[0] && !figure.title[0]) {
    plcol0(kInkColour);
    plmtex("t", 2.4, 0.5, 0.5, title);
    plmtex("t", 0.9, 0.5, 0.5, dates);
  } else {
    canvas_title(title, figure);
  }

  // Starting at zero keeps 0 °C inside the temperature range.
  double lo = 0.0, hi = 0.0;
  for (int k = first; k < drawn.seen; ++k) {
    const TrumpetYear& y = drawn.kept[k % kTrumpetYears];
    for (std::size_t j = 0; j < y.min.size(); ++j) {
      if (std::isfinite(y.min[j])) lo = std::min(lo, y.min[j] - kMeltingPointK);
      if (std::isfinite(y.max[j])) hi = std::max(hi, y.max[j] - kMeltingPointK);
    }
  }
  // The pad is 5% of the span plus 0.1; for example, lo -10 and hi 5 give a pad of 0.85.
  double pad = (hi - lo) * 0.05 + 0.1;
  lo -= pad;
  hi += pad;
  double top = p.depths.empty() ? 0.0 : *std::min_element(p.depths.begin(), p.depths.end());
  double bottom = p.depths.empty() ? 1.0 : *std::max_element(p.depths.begin(), p.depths.end());
  // Empty or flat depths get a 1 cm extent so the window is never zero-height.
  if (!(bottom > top)) bottom = top + 0.01;
  figure_limits(figure, &top, &bottom, &lo, &hi);
  // Bottom and top are given in reverse so that depth increases downward.
  plwind(lo, hi, bottom, top);

  // Years in order on one sequential map: the latest the darkest.
  canvas_sequential_lines(kept);
  for (int k = first; k < drawn.seen; ++k) {
    const TrumpetYear& y = drawn.kept[k % kTrumpetYears];
    // The colour index counts down with age: the latest year gets kFirstLineColour and the oldest
    // kFirstLineColour + kept - 1.
    plcol0(kFirstLineColour + (kept - 1 - (k - first)));
    plwidth(1.5);
    depth_curve(y.min, p.depths);
    depth_curve(y.max, p.depths);
    // Style 2 for the mean, then style 1 is restored for the next year's minimum and maximum.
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
  char none[120];
  if (kept == 0)
    plptex(0.5 * (lo + hi), 0.5 * (top + bottom), 1.0, 0.0, 0.5,
           figure_no_steps_text(figure, none, sizeof none));

  // One entry per year (minimum and maximum solid), the mean's style, 0 °C.
  std::vector<LegendLine> legend(static_cast<std::size_t>(kept + 2));
  for (int k = 0; k < kept; ++k) {
    LegendLine& l = legend[static_cast<std::size_t>(k)];
    // Uses the same colour formula as the curves, so each legend entry matches its year's lines.
    l = {{}, kFirstLineColour + (kept - 1 - k), 1, 1.5};
    year_label(p, drawn.kept[(first + k) % kTrumpetYears], partial, l.text, sizeof l.text);
  }
  legend[static_cast<std::size_t>(kept)] = {"mean", kInkColour, 2, 1.0};
  legend[static_cast<std::size_t>(kept + 1)] = {"0 °C", kInkColour, 1, 1.5};
  canvas_line_legend(legend.data(), kept + 2);
  canvas_close();
}

}  // namespace depthseries
