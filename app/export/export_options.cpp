/*
 * Tells at run time whether NetCDF support was built in.
 */
#include "app/export/export_options.h"

namespace depthseries {

bool netcdf_available() {
#ifdef DEPTHSERIES_HAVE_NETCDF
  return true;
#else
  return false;
#endif
}

}  // namespace depthseries
