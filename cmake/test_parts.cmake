# What the test suite uses beyond the program: the test framework, libpng to
# decode pictures, the tools that make or read test files, python3 with its
# data packages, GNU parallel. Each is recorded as an optional part
# (cmake/optional_parts.cmake); a test that needs one that is missing is
# registered all the same and skipped with the reason.

find_package(GTest QUIET)
depthseries_part(gtest "GoogleTest (the tests)" libgtest-dev "${GTest_FOUND}")
find_package(PNG QUIET)
depthseries_part(png "libpng (decodes the pictures in the tests)" libpng-dev "${PNG_FOUND}")

depthseries_tool_part(gzip gzip "gzip tool" gzip)
depthseries_tool_part(xz xz "xz tool" xz-utils)
depthseries_tool_part(zstd zstd "zstd tool" zstd)
depthseries_tool_part(bzip2 bzip2 "bzip2 tool" bzip2)
depthseries_tool_part(ncdump ncdump "ncdump" netcdf-bin)
depthseries_tool_part(cdo cdo "cdo" cdo)
depthseries_tool_part(rsvg rsvg-convert "rsvg-convert (renders SVG)" librsvg2-bin)
depthseries_tool_part(pdftoppm pdftoppm "pdftoppm (renders PDF)" poppler-utils)
depthseries_tool_part(parallel parallel "GNU parallel" parallel)

# Debian's python3 first: its data packages are the ones the list names.
option(DEPTHSERIES_PYTHON "Run the tests written in Python when python3 is found" ON)
unset(DEPTHSERIES_PYTHON3 CACHE)
if(DEPTHSERIES_PYTHON)
  find_program(DEPTHSERIES_PYTHON3 python3 HINTS /usr/bin)
  set(python_off "")
else()
  set(DEPTHSERIES_PYTHON3 DEPTHSERIES_PYTHON3-NOTFOUND)
  set(python_off DEPTHSERIES_PYTHON)
endif()
mark_as_advanced(DEPTHSERIES_PYTHON3)
depthseries_part(python3 "python3" python3 "${DEPTHSERIES_PYTHON3}" ${python_off})
set(missing_modules numpy pandas xarray netCDF4)
if(DEPTHSERIES_PYTHON3)
  # Looked up, not imported: cheap enough for every configure.
  execute_process(
    COMMAND ${DEPTHSERIES_PYTHON3} -c
            "import importlib.util as u, sys; print(';'.join(m for m in sys.argv[1:] if u.find_spec(m) is None), end='')"
            ${missing_modules}
    OUTPUT_VARIABLE missing_modules RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(missing_modules numpy pandas xarray netCDF4)
  endif()
endif()
set(found ON)
if("numpy" IN_LIST missing_modules OR "pandas" IN_LIST missing_modules)
  set(found OFF)
endif()
depthseries_part(python_pandas "pandas and numpy for python3" "python3-pandas;python3-numpy"
                 ${found} ${python_off})
set(found ON)
if("xarray" IN_LIST missing_modules OR "netCDF4" IN_LIST missing_modules)
  set(found OFF)
endif()
depthseries_part(python_xarray "xarray reading NetCDF for python3"
                 "python3-xarray;python3-netcdf4" ${found} ${python_off})
