// What a user adds to the NetCDF file beyond the profile: the site (a CF
// station: name, and latitude and longitude when given) and attributes of
// their own, such as the units the profile does not state.
#pragma once

#include <cstddef>

namespace depthseries {

constexpr int kUserAttributesMax = 32;
constexpr std::size_t kSiteNameMax = 200;

constexpr int kAttributeNumbersMax = 2;

struct UserAttribute {
  const char* text;  // VAR:NAME=VALUE as given (VAR empty: a global attribute)
  std::size_t var_length, name_length;
  const char* value;
  // An attribute that holds numbers of its variable's type: the numbers of
  // VALUE, written as that type (0: the value is written as text).
  int number_count = 0;
  double numbers[kAttributeNumbersMax] = {};
};

struct NetcdfExtras {
  bool site = false;
  char site_name[kSiteNameMax + 1] = {};
  bool located = false;
  double latitude = 0.0, longitude = 0.0;
  UserAttribute attributes[kUserAttributesMax] = {};
  int attribute_count = 0;
};

}  // namespace depthseries
