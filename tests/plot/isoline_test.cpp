// The 0 isoline as whole polylines: a closed ring is one closed line, a line
// across the grid one open line, crossings where a linear edge gives them.
#include "app/plot/isoline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace depthseries {
namespace {

struct Field {
  std::vector<double> x, y;
  std::vector<std::vector<double>> values;
  std::vector<const double*> rows;
  template <typename F>
  Field(int nx, int ny, F f) : x(nx), y(ny), values(nx, std::vector<double>(ny)) {
    for (int i = 0; i < nx; ++i) x[i] = i;
    for (int j = 0; j < ny; ++j) y[j] = 0.5 * j;
    for (int i = 0; i < nx; ++i) {
      for (int j = 0; j < ny; ++j) values[i][j] = f(x[i], y[j]);
      rows.push_back(values[i].data());
    }
  }
};

TEST(Isoline, RingIsOneClosedLineOnTheCircle) {
  // Below 0 inside a circle of radius 2 about (5, 2.5).
  Field f(11, 11, [](double x, double y) { return std::hypot(x - 5.0, y - 2.5) - 2.0; });
  std::vector<Polyline> lines = zero_isolines(f.x, f.y, f.rows.data());
  ASSERT_EQ(lines.size(), 1u);
  const Polyline& ring = lines[0];
  ASSERT_GE(ring.x.size(), 12u);
  EXPECT_EQ(ring.x.front(), ring.x.back());
  EXPECT_EQ(ring.y.front(), ring.y.back());
  for (std::size_t k = 0; k < ring.x.size(); ++k)
    EXPECT_NEAR(std::hypot(ring.x[k] - 5.0, ring.y[k] - 2.5), 2.0, 0.1) << k;
}

TEST(Isoline, FrontAcrossTheGridIsOneOpenLine) {
  // A thaw front: below 0 under y = 1 + 0.1 x; a missing node cuts it in two.
  Field f(9, 7, [](double x, double y) { return 1.0 + 0.1 * x - y; });
  std::vector<Polyline> lines = zero_isolines(f.x, f.y, f.rows.data());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_GE(lines[0].x.size(), 9u);  // a crossing on each column at least
  for (std::size_t k = 0; k < lines[0].x.size(); ++k)
    EXPECT_NEAR(lines[0].y[k], 1.0 + 0.1 * lines[0].x[k], 1e-12);
  f.values[4][2] = std::nan("");
  EXPECT_EQ(zero_isolines(f.x, f.y, f.rows.data()).size(), 2u);
  Field none(3, 3, [](double, double) { return 1.0; });
  EXPECT_TRUE(zero_isolines(none.x, none.y, none.rows.data()).empty());
}

}  // namespace
}  // namespace depthseries
