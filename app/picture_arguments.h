// The command line's picture options (--plot and the figure controls) read
// into the plot room's plain PictureRequest and FigureControls: the plot
// room gets them settled and never sees the command line.
#pragma once

#include "app/plot/figure_controls.h"
#include "app/plot/plot_request.h"
#include "app/usage_error.h"

namespace depthseries {

enum class FigureOption { kSize, kTitle, kColourRange, kDepthRange, kTimeRange, kTrumpetYears };

// "section:FILE", "series:FILE" or "trumpet:FILE", the format taken from
// FILE's extension.
[[nodiscard]] UsageError parse_picture_request(const char* value, PictureRequest* out);

// Takes one figure option's value into *f.
[[nodiscard]] UsageError parse_figure_option(FigureOption option, const char* value,
                                             FigureControls* f);

}  // namespace depthseries
