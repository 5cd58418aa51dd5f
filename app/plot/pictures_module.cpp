#include "app/plot/pictures_module.h"

#include <cstring>

#include "recordio/platform/platform.h"

namespace depthseries {

namespace {

Output* make_pictures_output(const PictureRequests& requests, const char* profile,
                             const double* depths, int depth_count, OutputCommit* commit) {
  return new PicturesOutput(requests, profile, depths, depth_count, commit);
}

constexpr PicturesModule kPicturesModule = {kOutputModuleInterface, sizeof(PicturesModule),
                                            make_pictures_output};

}  // namespace

const PicturesModule* depthseries_pictures_module(int interface, const char* version) {
  if (interface != kOutputModuleInterface || std::strcmp(version, DEPTHSERIES_VERSION) != 0)
    return nullptr;
  // The drawing library loads its device drivers as code from the folder this
  // variable names before its own: any folder the environment gives would run
  // there, and a driver of another build crashes it. Without it the library
  // takes the folder it was built with. Before any drawing: the library reads
  // it when it starts.
  platform_env_unset("PLPLOT_DRV_DIR");
  return &kPicturesModule;
}

}  // namespace depthseries
