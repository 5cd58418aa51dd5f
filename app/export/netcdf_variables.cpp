#include "app/export/netcdf_variables.h"

#include <cstring>

namespace depthseries {

namespace {

// Every variable of the form, in the order ncdump shows them.
template <typename Visit>
void each_variable(bool nodes, const NetcdfExtras& extras, Visit visit) {
  visit("time");
  visit("depth");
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

}  // namespace

bool netcdf_has_variable(const char* name, std::size_t n, bool nodes, const NetcdfExtras& extras) {
  bool found = false;
  each_variable(nodes, extras, [&](const char* v) {
    found = found || (std::strlen(v) == n && std::memcmp(v, name, n) == 0);
  });
  return found;
}

void netcdf_variable_names(bool nodes, const NetcdfExtras& extras, char* out, std::size_t cap) {
  std::size_t used = 0;
  if (cap == 0) return;
  out[0] = '\0';
  each_variable(nodes, extras, [&](const char* v) {
    std::size_t n = std::strlen(v), sep = used ? 2 : 0;
    if (used + sep + n + 1 > cap) return;
    if (sep) std::memcpy(out + used, ", ", sep);
    std::memcpy(out + used + sep, v, n + 1);
    used += sep + n;
  });
}

}  // namespace depthseries
