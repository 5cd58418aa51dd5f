# The optional parts of the program itself, as the rooms below found them:
# recorded for the configure summary and the tests, and compiled into the
# program for --version (which loads no module to tell).

# Compressed profiles: one library per format.
get_property(compressions GLOBAL PROPERTY DEPTHSERIES_COMPRESSIONS)
foreach(format_package gzip:zlib1g-dev xz:liblzma-dev "zstd:libzstd-dev;pkg-config"
                       bzip2:libbz2-dev)
  string(REPLACE ":" ";" pair "${format_package}")
  list(POP_FRONT pair format)
  if(format IN_LIST compressions)
    set(found ON)
  else()
    set(found OFF)
  endif()
  if(DEPTHSERIES_COMPRESSION)
    depthseries_part(${format}_library "${format} profiles read" "${pair}" ${found})
  else()
    depthseries_part(${format}_library "${format} profiles read" "${pair}" OFF
                     DEPTHSERIES_COMPRESSION)
  endif()
endforeach()

# NetCDF format and pictures.
if(TARGET depthseries_netcdf)
  set(found ON)
else()
  set(found OFF)
endif()
if(DEPTHSERIES_NETCDF)
  depthseries_part(netcdf "NetCDF format (--format netcdf, --nodes)" libnetcdf-dev ${found})
else()
  depthseries_part(netcdf "NetCDF format (--format netcdf, --nodes)" libnetcdf-dev OFF
                   DEPTHSERIES_NETCDF)
endif()
get_property(have_pictures GLOBAL PROPERTY DEPTHSERIES_HAVE_PICTURES)
set(picture_packages libplplot-dev plplot-driver-cairo pkg-config)
if(DEPTHSERIES_PLOT)
  depthseries_part(pictures "pictures (--plot)" "${picture_packages}" ${have_pictures})
else()
  depthseries_part(pictures "pictures (--plot)" "${picture_packages}" OFF DEPTHSERIES_PLOT)
endif()

# What --version names.
if(compressions)
  list(JOIN compressions ", " reads)
  set(reads "plain text, ${reads}")
else()
  set(reads "plain text only (no compressed profile)")
endif()
set(writes "depth series, CSV, permafrost products")
depthseries_part_found(netcdf found)
if(found)
  string(APPEND writes ", NetCDF")
endif()
if(have_pictures)
  string(APPEND writes ", pictures (PNG, SVG, PDF)")
endif()
target_compile_definitions(depthseries_app PRIVATE DEPTHSERIES_BUILD_READS="${reads}"
                           DEPTHSERIES_BUILD_WRITES="${writes}")
