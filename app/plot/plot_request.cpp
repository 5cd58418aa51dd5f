#include "app/plot/plot_request.h"

#include <cstdio>
#include <cstring>

#include "app/output/made_name.h"

namespace depthseries {

namespace {

struct KindName {
  const char* name;
  PictureKind kind;
};
constexpr KindName kKinds[] = {
    {"section", PictureKind::kSection},
    {"series", PictureKind::kSeries},
    {"trumpet", PictureKind::kTrumpet},
};

struct FormatName {
  const char* extension;
  PictureFormat format;
};
constexpr FormatName kFormats[] = {
    {"png", PictureFormat::kPng},
    {"svg", PictureFormat::kSvg},
    {"pdf", PictureFormat::kPdf},
};

bool same_ignoring_case(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
    if (x != *b) return false;
  }
  return *a == *b;
}

}  // namespace

bool parse_picture_request(const char* value, PictureRequest* out, const char** why) {
  const char* colon = std::strchr(value, ':');
  if (!colon) {
    *why = "picture needs KIND:FILE (section, series or trumpet):";
    return false;
  }
  std::size_t n = static_cast<std::size_t>(colon - value);
  bool known = false;
  for (const KindName& k : kKinds) {
    if (std::strlen(k.name) == n && !std::strncmp(value, k.name, n)) {
      out->kind = k.kind;
      known = true;
    }
  }
  if (!known) {
    *why = "unknown picture kind (section, series or trumpet):";
    return false;
  }
  const char* file = colon + 1;
  if (!*file) {
    *why = "empty file name in";
    return false;
  }
  if (std::strlen(file) > kPictureNameMax) {
    *why = "file name too long in";
    return false;
  }
  const char* base = output_base_name(file);
  const char* dot = std::strrchr(base, '.');
  bool format_known = false;
  for (const FormatName& f : kFormats) {
    if (dot && same_ignoring_case(dot + 1, f.extension)) {
      out->format = f.format;
      format_known = true;
    }
  }
  if (!format_known) {
    *why = "picture file needs the extension .png, .svg or .pdf:";
    return false;
  }
  std::snprintf(out->name, sizeof out->name, "%s", file);
  return true;
}

bool pictures_available() {
#ifdef DEPTHSERIES_HAVE_PLPLOT
  return true;
#else
  return false;
#endif
}

bool picture_needs_depths(PictureKind kind) { return kind == PictureKind::kSeries; }

}  // namespace depthseries
