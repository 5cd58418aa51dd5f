// Temperature in °C against time at the requested depths: one line per
// depth (the mean of each pixel column), with the band between the column's
// minimum and maximum where a column holds more than one step.
#pragma once

#include <vector>

#include "app/plot/column_buckets.h"
#include "app/plot/figure_controls.h"
#include "app/plot/plot_request.h"
#include "profile/profile_types.h"

namespace depthseries {

struct SeriesPicture {
  ColumnBuckets columns;  // one value per depth, kelvin; NaN: not bracketed
  std::vector<double> depths;
  char title[300];
};

// `columns`: the columns kept while reading (canvas_plot_columns).
void series_start(SeriesPicture* p, const double* depths, int depth_count, const char* profile_name,
                  int columns);
// One step: samples[i] holds depth i's values where found[i] (the pass
// searched them once for every output).
void series_step(SeriesPicture* p, const DepthSample* samples, const bool* found, double seconds);
void series_draw(const SeriesPicture& p, const PictureRequest& request,
                 const FigureControls& figure, int unit);

}  // namespace depthseries
