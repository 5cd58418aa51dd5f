// The time-depth section: ground temperature at every node through time, as
// a colour map in °C diverging at 0 °C with the 0 °C isotherm drawn over it.
#pragma once

#include <vector>

#include "app/plot/column_buckets.h"
#include "app/plot/plot_request.h"
#include "profile/profile_types.h"

namespace depthseries {

// Columns kept while reading: about the plot area's width in pixels.
constexpr int kSectionColumns = 1024;

// Where the plot area sits on the page (fractions; y from the bottom).
constexpr double kSectionLeft = 0.08;
constexpr double kSectionRight = 0.84;
constexpr double kSectionBottom = 0.12;
constexpr double kSectionTop = 0.90;

struct SectionPicture {
  ColumnBuckets columns;       // one value per node, in kelvin
  std::vector<double> depths;  // node depths of the first step, metres
  char title[300];
};

void section_start(SectionPicture* p, int node_count, const char* profile_name);
void section_step(SectionPicture* p, const ProfileBlock& block, int node_count, double seconds);
void section_draw(const SectionPicture& p, const PictureRequest& request, int unit);

}  // namespace depthseries
