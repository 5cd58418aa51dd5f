// Writing a depth series file: three header records, then one record per
// bracketed block.
#pragma once

#include <cstdint>

#include "profile/profile_types.h"
#include "profile/units.h"

namespace depthseries {

void write_series_header(int unit, std::int32_t freq_id);
void write_depth_sample(int unit, const DepthSample& sample);

}  // namespace depthseries
