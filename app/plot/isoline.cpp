/*
 * Traces the zero contour cell by cell. Each cell whose four corners are all known gives one or
 * two segments, joining the points where its edges change sign. Each such point is interpolated
 * once and stored under its edge's number. The segments are then chained through the edges they
 * share. Open chains are walked first, from edges that touch a single segment, and the closed
 * loops that remain are walked after them.
 */
#include "app/plot/isoline.h"

#include <cmath>
#include <cstddef>
#include <unordered_map>

namespace depthseries {

namespace {

// A segment joins two crossing points inside one cell. used keeps a segment from being walked into
// two polylines.
struct Segment {
  long long a, b;  // the cell edges it joins
  bool used = false;
};

}  // namespace

std::vector<Polyline> zero_isolines(const std::vector<double>& x, const std::vector<double>& y,
                                    const double* const* z) {
  const long long nx = static_cast<long long>(x.size()), ny = static_cast<long long>(y.size());
  // An edge's number: from node (i, j) along x (even) or along y (odd).
  auto along_x = [ny](long long i, long long j) { return (i * ny + j) * 2; };
  // Both cells beside an edge compute the same number for it, so their segments meet on one key.
  auto along_y = [ny](long long i, long long j) { return (i * ny + j) * 2 + 1; };
  std::unordered_map<long long, std::pair<double, double>> crossing;
  auto cross = [&](long long edge, long long i0, long long j0, long long i1, long long j1) {
    double a = z[i0][j0], b = z[i1][j1];
    // A corner at exactly 0 counts as not below, so the signs differ only when one end is below 0
    // and the other is not.
    if ((a < 0.0) == (b < 0.0)) return false;
    // For example, a = -1 and b = 3 give t = 0.25, a quarter of the way from the first node. a - b
    // is never 0 here, because a and b have different signs.
    double t = a / (a - b);
    // emplace keeps the first value when the neighbouring cell reaches the same edge again.
    crossing.emplace(edge,
                     std::make_pair(x[i0] + t * (x[i1] - x[i0]), y[j0] + t * (y[j1] - y[j0])));
    return true;
  };
  std::vector<Segment> segments;
  for (long long i = 0; i + 1 < nx; ++i)
    for (long long j = 0; j + 1 < ny; ++j) {
      double c00 = z[i][j], c10 = z[i + 1][j], c11 = z[i + 1][j + 1], c01 = z[i][j + 1];
      // A NaN corner drops the whole cell, so the line ends at the border of the known data as an
      // open chain.
      if (std::isnan(c00) || std::isnan(c10) || std::isnan(c11) || std::isnan(c01)) continue;
      // Bottom, right, top, left.
      long long edges[4] = {along_x(i, j), along_y(i + 1, j), along_x(i, j + 1), along_y(i, j)};
      bool crossed[4] = {cross(edges[0], i, j, i + 1, j), cross(edges[1], i + 1, j, i + 1, j + 1),
                         cross(edges[2], i, j + 1, i + 1, j + 1), cross(edges[3], i, j, i, j + 1)};
      // The signs must return to where they started around the cell, so n is 0, 2 or 4.
      int n = crossed[0] + crossed[1] + crossed[2] + crossed[3];
      if (n == 2) {
        long long ends[2];
        int k = 0;
        for (int e = 0; e < 4; ++e)
          if (crossed[e]) ends[k++] = edges[e];
        segments.push_back({ends[0], ends[1]});
      } else if (n == 4) {
        // The centre on the side of (i, j): the other two corners are cut off.
        bool centre_below = 0.25 * (c00 + c10 + c11 + c01) < 0.0;
        if (centre_below == (c00 < 0.0)) {
          segments.push_back({edges[0], edges[1]});
          segments.push_back({edges[2], edges[3]});
        } else {
          segments.push_back({edges[0], edges[3]});
          segments.push_back({edges[1], edges[2]});
        }
      }
    }

  // Each crossing joins one or two segments: chains from the open ends
  // first, then the closed lines.
  std::unordered_map<long long, std::vector<std::size_t>> at_edge;
  // An edge lists one segment at a line's open end and two inside a line.
  for (std::size_t s = 0; s < segments.size(); ++s) {
    at_edge[segments[s].a].push_back(s);
    at_edge[segments[s].b].push_back(s);
  }
  std::vector<Polyline> lines;
  auto walk = [&](long long edge) {
    Polyline line;
    for (;;) {
      const std::pair<double, double>& p = crossing.at(edge);
      line.x.push_back(p.first);
      line.y.push_back(p.second);
      Segment* next = nullptr;
      // After the first step, the segment just walked is already used, so only the onward one can
      // be picked.
      for (std::size_t s : at_edge[edge])
        if (!segments[s].used) next = &segments[s];
      // The walk stops at an open end, or back at a closed loop's start, whose first point has
      // then been added again as its last.
      if (!next) break;
      next->used = true;
      edge = next->a == edge ? next->b : next->a;
    }
    lines.push_back(std::move(line));
  };
  // Starting open chains at their ends keeps any of them from being split in its middle.
  for (const auto& [edge, list] : at_edge)
    if (list.size() == 1 && !segments[list[0]].used) walk(edge);
  // Only closed loops are left here, and any end of one of their segments walks the whole loop.
  for (Segment& s : segments)
    if (!s.used) walk(s.a);
  return lines;
}

}  // namespace depthseries
