/*
 * Tells whether this build can draw pictures and which picture kind needs the requested depths.
 */
#include "app/plot/plot_request.h"

namespace depthseries {

bool pictures_available() {
#ifdef DEPTHSERIES_HAVE_PLPLOT
  return true;
#else
  return false;
#endif
}

bool picture_needs_depths(PictureKind kind) { return kind == PictureKind::kSeries; }

}  // namespace depthseries
