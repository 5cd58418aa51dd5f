// The 0 isoline of a field on a rectilinear grid, as whole polylines: each
// piece of the line is one path, so that a renderer joins its corners
// rather than butting short segments together (which shows hairline seams
// across the line and ragged ends in SVG and PDF).
#pragma once

#include <vector>

namespace depthseries {

struct Polyline {
  std::vector<double> x, y;
};

// z[i][j] is the value at (x[i], y[j]); a NaN leaves its cells out. The line
// separates values below 0 from the others, linear along each cell edge; a
// cell whose corners alternate takes the centre's side. A closed line ends
// on its first point.
std::vector<Polyline> zero_isolines(const std::vector<double>& x, const std::vector<double>& y,
                                    const double* const* z);

}  // namespace depthseries
