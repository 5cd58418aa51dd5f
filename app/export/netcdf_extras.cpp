/*
 * Parses the --site and --attribute values into NetcdfExtras. Each parser returns null on success
 * or a message text on refusal. parse_site takes a name up to the first comma, with optional
 * latitude and longitude after it. add_attribute splits VAR:NAME=VALUE and keeps pointers into the
 * given text rather than copies, so that text must outlive the extras.
 */
#include "app/export/netcdf_extras.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace depthseries {

namespace {

// strtod must consume some text and stop at the end or at a comma, and the value must be finite
// and within ±limit (90 for latitude, 180 for longitude).
bool coordinate(const char* text, double limit, double* out) {
  char* end = nullptr;
  *out = std::strtod(text, &end);
  return end != text && (*end == '\0' || *end == ',') && std::isfinite(*out) &&
         std::fabs(*out) <= limit;
}

// A NetCDF name: a letter or underscore, then letters, digits, '_', '.', '-'.
bool netcdf_name(const char* text, std::size_t n) {
  if (n == 0) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char c = text[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    bool other = (c >= '0' && c <= '9') || c == '.' || c == '-';
    // The first character must be a letter or underscore; "x.1" passes, "1x" does not.
    if (!letter && !(i > 0 && other)) return false;
  }
  return true;
}

}  // namespace

const char* parse_site(const char* value, NetcdfExtras* out) {
  const char* comma = std::strchr(value, ',');
  std::size_t n = comma ? static_cast<std::size_t>(comma - value) : std::strlen(value);
  if (n == 0) return "site needs NAME[,LATITUDE,LONGITUDE]:";
  if (n > kSiteNameMax) return "site name longer than 200 characters:";
  std::memcpy(out->site_name, value, n);
  out->site_name[n] = '\0';
  out->site = true;
  // Reset first, so a site given again without coordinates keeps none from an earlier one.
  out->located = false;
  if (!comma) return nullptr;
  const char* second = std::strchr(comma + 1, ',');
  // "Abisko,68.35,18.82" passes; a missing second comma, a bad number or a third comma, as in
  // "A,1,2,3", is refused.
  if (!second || !coordinate(comma + 1, 90.0, &out->latitude) ||
      !coordinate(second + 1, 180.0, &out->longitude) || std::strchr(second + 1, ','))
    return "site needs NAME,LATITUDE,LONGITUDE in degrees north and east:";
  out->located = true;
  return nullptr;
}

const char* add_attribute(const char* value, NetcdfExtras* out) {
  const char* colon = std::strchr(value, ':');
  // The '=' is searched for after the first colon, so the value may itself hold ':' or '='.
  // "temp:units=K" gives VAR length 4, NAME length 5 and value "K".
  const char* equals = colon ? std::strchr(colon, '=') : nullptr;
  if (!colon || !equals) return "attribute needs VAR:NAME=VALUE (:NAME=VALUE for the file):";
  UserAttribute a{value, static_cast<std::size_t>(colon - value),
                  static_cast<std::size_t>(equals - colon - 1), equals + 1};
  // An empty VAR is allowed (a global attribute); an empty NAME fails netcdf_name.
  if ((a.var_length && !netcdf_name(value, a.var_length)) || !netcdf_name(colon + 1, a.name_length))
    return "attribute needs NetCDF names for VAR and NAME:";
  // Checked after the names, so the 33rd attribute is refused even when well formed.
  if (out->attribute_count == kUserAttributesMax) return "too many attributes (at most 32):";
  out->attributes[out->attribute_count++] = a;
  return nullptr;
}

}  // namespace depthseries
