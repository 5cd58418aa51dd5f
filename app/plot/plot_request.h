// A picture asked for on the command line: "section:FILE", "series:FILE" or
// "trumpet:FILE", the format taken from FILE's extension.
#pragma once

#include <cstddef>

namespace depthseries {

constexpr std::size_t kPictureNameMax = 256;
constexpr int kPicturesMax = 16;

enum class PictureKind { kSection, kSeries, kTrumpet };
enum class PictureFormat { kPng, kSvg, kPdf };

struct PictureRequest {
  PictureKind kind;
  PictureFormat format;
  char name[kPictureNameMax + 1];
};

// Fills *out from the option's value. On a wrong value returns false with
// *why set to what is wrong (for the usage error).
bool parse_picture_request(const char* value, PictureRequest* out, const char** why);

// Whether this build can draw pictures (the plotting library was found).
bool pictures_available();

// Whether the picture needs the requested depths (-d).
bool picture_needs_depths(PictureKind kind);

}  // namespace depthseries
