#include "app/plot/pictures_module.h"

#include <cstring>

namespace depthseries {

namespace {

Output* make_pictures_output(const PictureRequests& requests, const char* profile,
                             const double* depths, int depth_count, OutputCommit* commit) {
  return new PicturesOutput(requests, profile, depths, depth_count, commit);
}

constexpr PicturesModule kPicturesModule = {kOutputModuleInterface, make_pictures_output};

}  // namespace

const PicturesModule* depthseries_pictures_module(int interface, const char* version) {
  if (interface != kOutputModuleInterface || std::strcmp(version, DEPTHSERIES_VERSION) != 0)
    return nullptr;
  return &kPicturesModule;
}

}  // namespace depthseries
