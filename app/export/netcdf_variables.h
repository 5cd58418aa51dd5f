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

// What a variable's values are, for the attributes that hold numbers of its
// type.
enum class NetcdfValueKind { kReal, kShort, kInt, kText };
[[nodiscard]] NetcdfValueKind netcdf_value_kind(const char* name, std::size_t n);

// Why the user may not set attribute `attribute` (n bytes) of variable `var`
// (var_length bytes; 0: the file's own), or nullptr where they may. Refused
// are the attributes that give the values their meaning (units, calendar,
// packing, fill and valid values, the flags' codes, the coordinates and what
// marks them as such): the file states them from the profile, and another
// value would change what every reader takes the data for. Units may be
// given where the file states none (the contents the profile does not
// qualify). Names beginning with '_' are the NetCDF library's.
[[nodiscard]] const char* netcdf_attribute_refusal(const char* var, std::size_t var_length,
                                                   const char* attribute, std::size_t n);

// How many numbers an attribute holds where CF says it holds numbers of its
// variable's type (actual_range: its least and greatest value), else 0: the
// value is kept as text.
[[nodiscard]] int netcdf_numeric_attribute(const char* attribute, std::size_t n);

}  // namespace depthseries
