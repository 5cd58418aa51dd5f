// A picture asked for on the command line: its kind, its format (from the
// file's extension) and its file.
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

// Whether this build can draw pictures (the plotting library was found).
bool pictures_available();

// Whether the picture needs the requested depths (-d).
bool picture_needs_depths(PictureKind kind);

}  // namespace depthseries
