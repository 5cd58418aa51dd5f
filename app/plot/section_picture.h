// The time-depth section: ground temperature at every node through time, as
// a colour map in °C diverging at 0 °C with the 0 °C isotherm drawn over it,
// and the talik outlined in the years that have one.
#pragma once

#include <vector>

#include "app/plot/column_buckets.h"
#include "app/plot/figure_controls.h"
#include "app/plot/plot_request.h"
#include "app/plot/talik_years.h"
#include "profile/profile_types.h"

namespace depthseries {

// Text heights right of the plot area: the colour bar and its labels.
constexpr double kSectionRightChars = 7.5;

struct SectionPicture {
  ColumnBuckets columns;       // one value per node, in kelvin
  std::vector<double> depths;  // node depths of the first step, metres
  char title[300];
  // Outlined (dashed, top and base per year) where a year had a talik.
  const TalikYears* taliks = nullptr;
};

// `columns`: the columns kept while reading (canvas_plot_columns).
void section_start(SectionPicture* p, int node_count, const char* profile_name, int columns);
void section_step(SectionPicture* p, const ProfileBlock& block, int node_count, double seconds);
void section_draw(const SectionPicture& p, const PictureRequest& request,
                  const FigureControls& figure, int unit);

}  // namespace depthseries
