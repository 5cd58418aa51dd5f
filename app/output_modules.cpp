/*
 * Finds the NetCDF and picture output tables a run needs. In a module build it loads each shared
 * module, calls its entry and checks the returned table before handing it out. Otherwise it calls
 * the entries linked into the program. A failure writes a usage error into OutputModules::refusal
 * and returns that text. Success leaves the table pointers set and returns nullptr.
 */
#include "app/output_modules.h"

#include <cstdio>

#include "recordio/platform/platform_module.h"

namespace depthseries {

namespace {

#ifdef DEPTHSERIES_OUTPUT_MODULES

// Loads one module and asks its entry for the table; nullptr with the
// refusal written.
template <typename Table>
const Table* load(const char* what, const char* file, const char* entry, OutputModules* m) {
  // Filled by platform_load_module with the loader's reason and quoted in the refusal.
  char why[1000];
  bool missing = false;
  // When it fails, missing tells "is missing" apart from "does not load" in the message.
  PlatformModuleEntry function = platform_load_module(file, entry, &missing, why, sizeof why);
  if (function == nullptr) {
    std::snprintf(m->refusal, sizeof m->refusal, "%s needs the module %s, which %s (%s)", what,
                  file, missing ? "is missing" : "does not load", why);
    return nullptr;
  }
  using Entry = const Table* (*)(int, const char*);
  // The entry gets the interface number and the program's version, and returns nullptr to mean the
  // module belongs to another version.
  const Table* table =
      reinterpret_cast<Entry>(function)(kOutputModuleInterface, DEPTHSERIES_VERSION);
  if (table == nullptr) {
    std::snprintf(m->refusal, sizeof m->refusal,
                  "%s needs the module %s, which belongs to another version of depthseries "
                  "(this is " DEPTHSERIES_VERSION ")",
                  what, file);
    return nullptr;
  }
  // Its size is read only once the interface says where it is.
  char mismatch[160] = "";
  // The interface is checked first because it decides where the size field is and what it means.
  if (table->interface != kOutputModuleInterface)
    std::snprintf(mismatch, sizeof mismatch, "its table is of interface %d, this program's of %d",
                  table->interface, kOutputModuleInterface);
  else if (table->size != static_cast<int>(sizeof(Table)))
    std::snprintf(mismatch, sizeof mismatch,
                  "its table holds %d bytes, this program's interface %d tables %d", table->size,
                  kOutputModuleInterface, static_cast<int>(sizeof(Table)));
  // A wrong interface and a wrong size give the same sentence, differing only in the detail in
  // brackets.
  if (mismatch[0] != '\0') {
    std::snprintf(m->refusal, sizeof m->refusal,
                  "%s needs the module %s, which does not fit this program (%s)", what, file,
                  mismatch);
    return nullptr;
  }
  return table;
}

#endif

}  // namespace

const char* load_output_modules(bool netcdf, bool pictures, OutputModules* m) {
#ifdef DEPTHSERIES_OUTPUT_MODULES
  if (netcdf) {
    m->netcdf = load<NetcdfModule>("the NetCDF format", "depthseries-netcdf.so",
                                   "depthseries_netcdf_module", m);
    // The first failure returns at once, so the pictures module is not tried once NetCDF is
    // refused.
    if (m->netcdf == nullptr) return m->refusal;
  }
  if (pictures) {
    m->pictures =
        load<PicturesModule>("--plot", "depthseries-pictures.so", "depthseries_pictures_module", m);
    if (m->pictures == nullptr) return m->refusal;
  }
#else
  // Linked in; the command line has refused what the build left out.
#ifdef DEPTHSERIES_HAVE_NETCDF
  if (netcdf) m->netcdf = depthseries_netcdf_module(kOutputModuleInterface, DEPTHSERIES_VERSION);
#endif
  if (pictures)
    m->pictures = depthseries_pictures_module(kOutputModuleInterface, DEPTHSERIES_VERSION);
  (void)netcdf;
#endif
  return nullptr;
}

}  // namespace depthseries
