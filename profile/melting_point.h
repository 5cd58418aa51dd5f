// The melting point of the ground's water, in kelvin: the line the permafrost
// products measure against and the pictures draw.
#pragma once

namespace depthseries {

constexpr double kMeltingPointK = 273.15;

}  // namespace depthseries
