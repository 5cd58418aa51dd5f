// The variables of the NetCDF file of each form: the writer defines them
// from here, and the command line checks the VAR of --attribute against
// them before anything is opened.
#pragma once

#include <cstddef>

#include "app/export/netcdf_extras.h"

namespace depthseries {

struct ValueVariable {
  const char* name;
  const char* long_name;
  const char* standard_name;  // nullptr: none fits
  const char* units;          // nullptr: the model's own, not stated in the profile
};

constexpr int kValueCount = 5;
inline constexpr ValueVariable kValueVariables[kValueCount] = {
    {"temperature", "ground temperature", "soil_temperature", "K"},
    {"water", "water content", nullptr, nullptr},
    {"ice", "ice content", nullptr, nullptr},
    {"water_ice", "water plus ice content", nullptr, nullptr},
    {"vapour", "vapour content", nullptr, nullptr},
};

// The variable a --nodes file gets only when the node depths change between
// steps; the user's attributes of it are written when it is defined.
inline constexpr char kNodeDepthVariable[] = "node_depth";

// Whether the file of this form (nodes or depths, with the site and its
// place as given) has the variable named by the n bytes at name.
[[nodiscard]] bool netcdf_has_variable(const char* name, std::size_t n, bool nodes,
                                       const NetcdfExtras& extras);

// The variables of that form, joined by ", ", into out (cap bytes).
void netcdf_variable_names(bool nodes, const NetcdfExtras& extras, char* out, std::size_t cap);

}  // namespace depthseries
