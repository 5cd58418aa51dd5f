// A module whose entries ignore what the program asks for and hand back a
// table the program cannot read: the NetCDF entry one of another interface,
// the pictures entry one of the right interface but another size. Its makers
// are null, so a program that used either table would crash.
#include "app/output/output_module.h"

// The program's table types, as the entries' declared results: a call
// through a pointer of another function type is undefined behaviour.
namespace depthseries {
struct NetcdfModule;
struct PicturesModule;
}  // namespace depthseries

namespace {

struct Table {
  int interface;
  int size;
  void* make_output;
  void* more;
};

constexpr Table kOtherInterface = {depthseries::kOutputModuleInterface + 1, sizeof(Table), nullptr,
                                   nullptr};
constexpr Table kOtherSize = {depthseries::kOutputModuleInterface, sizeof(Table), nullptr, nullptr};

}  // namespace

DEPTHSERIES_MODULE_ENTRY const depthseries::NetcdfModule* depthseries_netcdf_module(int,
                                                                                    const char*) {
  return reinterpret_cast<const depthseries::NetcdfModule*>(&kOtherInterface);
}

DEPTHSERIES_MODULE_ENTRY const depthseries::PicturesModule* depthseries_pictures_module(
    int, const char*) {
  return reinterpret_cast<const depthseries::PicturesModule*>(&kOtherSize);
}
