/*
 * Says which variables each form of the NetCDF file holds and which user attributes may be set on
 * them. each_variable walks the variable names in one fixed order; netcdf_has_variable and
 * netcdf_variable_names are built on that walk. The other functions sort variables and attributes
 * by name. Names arrive as a pointer and a byte count with no terminator, so every comparison
 * checks the exact length.
 */
#include "app/export/netcdf_variables.h"

#include <cstring>
#include <initializer_list>

namespace depthseries {

namespace {

// Every variable of the form, in the order ncdump shows them.
template <typename Visit>
void each_variable(bool nodes, const NetcdfExtras& extras, Visit visit) {
  visit("time");
  visit("depth");
  // node_number, and node_depth below, are visited only for the every-node form.
  if (nodes) visit("node_number");
  for (const ValueVariable& v : kValueVariables) visit(v.name);
  visit("ft_flag");
  visit("uscs");
  if (nodes) visit(kNodeDepthVariable);
  if (extras.site) visit("station");
  if (extras.located) {
    visit("latitude");
    visit("longitude");
  }
}

bool same(const char* text, std::size_t n, const char* name) {
  // An exact match of the n bytes: with n = 4, "dept" does not match "depth".
  return std::strlen(name) == n && std::memcmp(text, name, n) == 0;
}

bool any_of(const char* text, std::size_t n, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (same(text, n, name)) return true;
  return false;
}

// The variables that locate the values: the coordinates and the station.
bool locates(const char* var, std::size_t n) {
  return any_of(var, n, {"time", "depth", kNodeDepthVariable, "latitude", "longitude", "station"});
}

}  // namespace

NetcdfValueKind netcdf_value_kind(const char* name, std::size_t n) {
  if (same(name, n, "ft_flag")) return NetcdfValueKind::kShort;
  if (same(name, n, "node_number")) return NetcdfValueKind::kInt;
  if (any_of(name, n, {"uscs", "station"})) return NetcdfValueKind::kText;
  // Any name not listed here, including one absent from the file, counts as real.
  return NetcdfValueKind::kReal;
}

const char* netcdf_attribute_refusal(const char* var, std::size_t var_length, const char* attribute,
                                     std::size_t n) {
  // Checked before anything else, so the underscore rule holds for global attributes too.
  if (n > 0 && attribute[0] == '_')
    return "attribute names beginning with '_' belong to the NetCDF library:";
  // A var_length of 0 means a global attribute: apart from the underscore rule, only featureType
  // is refused.
  if (var_length == 0) {
    if (same(attribute, n, "featureType"))
      return "featureType says how the file is laid out; it cannot be set:";
    return nullptr;
  }
  if (same(attribute, n, "units")) {
    // Only value variables whose units are nullptr pass; temperature has "K", so its units are
    // refused.
    for (const ValueVariable& v : kValueVariables)
      if (v.units == nullptr && same(var, var_length, v.name)) return nullptr;
    return "the units of this variable are the file's own (only water, ice, water_ice and "
           "vapour take units):";
  }
  if (any_of(attribute, n,
             {"calendar", "scale_factor", "add_offset", "missing_value", "valid_min", "valid_max",
              "valid_range", "coordinates", "flag_values", "flag_masks", "flag_meanings"}))
    return "this attribute gives the values their meaning; it cannot be set:";
  // Other variables, such as water, may still take a standard_name.
  if (locates(var, var_length) &&
      any_of(attribute, n, {"standard_name", "axis", "positive", "cf_role"}))
    return "this attribute makes the variable a coordinate; it cannot be set:";
  if (same(attribute, n, "actual_range") &&
      netcdf_value_kind(var, var_length) == NetcdfValueKind::kText)
    return "actual_range needs a variable of numbers:";
  return nullptr;
}

int netcdf_numeric_attribute(const char* attribute, std::size_t n) {
  return same(attribute, n, "actual_range") ? 2 : 0;
}

bool netcdf_has_variable(const char* name, std::size_t n, bool nodes, const NetcdfExtras& extras) {
  bool found = false;
  each_variable(nodes, extras, [&](const char* v) {
    found = found || (std::strlen(v) == n && std::memcmp(v, name, n) == 0);
  });
  return found;
}

void netcdf_variable_names(bool nodes, const NetcdfExtras& extras, char* out, std::size_t cap) {
  std::size_t used = 0;
  // With cap 0, out is left untouched and gets no terminator.
  if (cap == 0) return;
  out[0] = '\0';
  each_variable(nodes, extras, [&](const char* v) {
    std::size_t n = std::strlen(v), sep = used ? 2 : 0;
    // A name that does not fit is skipped, but a later, shorter one may still fit. After "time"
    // (used 4), "depth" needs 4+2+5+1=12 bytes, so with cap 10 it is dropped.
    if (used + sep + n + 1 > cap) return;
    if (sep) std::memcpy(out + used, ", ", sep);
    // The terminator is copied each time, so out stays terminated after every append.
    std::memcpy(out + used + sep, v, n + 1);
    used += sep + n;
  });
}

}  // namespace depthseries
