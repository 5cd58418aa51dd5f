# The Python package (python/): built for Debian's interpreter when its
# headers and pybind11 are found, recorded as the optional part python_module.
if(WIN32)
  set(DEPTHSERIES_PYTHON_MODULE OFF)
  depthseries_part(python_module "Python package (import depthseries)"
                   "pybind11-dev;python3-dev" OFF DEPTHSERIES_PYTHON_MODULE)
  return()
endif()
# Off by default: the module needs the core libraries built position-
# independent, and the program links those same objects; turn it on once the
# depth pass's instructions per row are measured with them.
option(DEPTHSERIES_PYTHON_MODULE "Build the Python package when pybind11 and the Python headers are found" OFF)
# A sanitized module cannot be loaded by an interpreter that is not.
if(DEPTHSERIES_SANITIZE AND DEPTHSERIES_PYTHON_MODULE)
  message(STATUS "Python package left out of the sanitizer build")
  set(DEPTHSERIES_PYTHON_MODULE OFF)
endif()
if(NOT DEPTHSERIES_PYTHON_MODULE)
  depthseries_part(python_module "Python package (import depthseries)"
                   "pybind11-dev;python3-dev" OFF DEPTHSERIES_PYTHON_MODULE)
  return()
endif()
# Debian's interpreter: the one its python3-xarray is installed for.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python the package is built for")
endif()
find_package(Python3 COMPONENTS Interpreter Development.Module QUIET)
set(have_python_module OFF)
if(Python3_Development.Module_FOUND)
  set(PYBIND11_FINDPYTHON ON)
  find_package(pybind11 CONFIG QUIET)
  if(pybind11_FOUND)
    set(have_python_module ON)
  endif()
endif()
depthseries_part(python_module "Python package (import depthseries)" "pybind11-dev;python3-dev"
                 ${have_python_module})
if(have_python_module)
  add_subdirectory(python)
endif()
