# The optional parts of a build and of its test suite, each with the Debian
# packages that bring it. Where a part is found is recorded here; the summary
# at the end of the configure step lists every part as found or left out, and
# a test that needs a part left out is registered all the same and skipped
# with the reason depthseries_part_reason gives.

# depthseries_part(ID TEXT PACKAGES FOUND [OFF_OPTION]): records one part.
# OFF_OPTION names the option that turned it off, where one did.
function(depthseries_part id text packages found)
  set_property(GLOBAL APPEND PROPERTY DEPTHSERIES_PARTS ${id})
  set_property(GLOBAL PROPERTY DEPTHSERIES_PART_${id}_TEXT "${text}")
  set_property(GLOBAL PROPERTY DEPTHSERIES_PART_${id}_PACKAGES "${packages}")
  if(found)
    set_property(GLOBAL PROPERTY DEPTHSERIES_PART_${id}_FOUND ON)
  else()
    set_property(GLOBAL PROPERTY DEPTHSERIES_PART_${id}_FOUND OFF)
  endif()
  set_property(GLOBAL PROPERTY DEPTHSERIES_PART_${id}_OFF "${ARGN}")
endfunction()

function(depthseries_part_found id out)
  get_property(found GLOBAL PROPERTY DEPTHSERIES_PART_${id}_FOUND)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Why the part is missing: the option that turned it off, or the packages to
# install.
function(depthseries_part_why id out)
  get_property(off_option GLOBAL PROPERTY DEPTHSERIES_PART_${id}_OFF)
  get_property(packages GLOBAL PROPERTY DEPTHSERIES_PART_${id}_PACKAGES)
  if(off_option)
    set(${out} "turned off (-D${off_option}=OFF)" PARENT_SCOPE)
  else()
    string(REPLACE ";" " " packages "${packages}")
    set(${out} "not installed (apt-get install ${packages})" PARENT_SCOPE)
  endif()
endfunction()

# depthseries_part_reason(OUT ID...): empty where every part is found, else
# one line naming each missing part and how to add it.
function(depthseries_part_reason out)
  set(reasons "")
  foreach(id ${ARGN})
    get_property(known GLOBAL PROPERTY DEPTHSERIES_PART_${id}_TEXT SET)
    if(NOT known)
      message(FATAL_ERROR "no optional part '${id}' is recorded")
    endif()
    depthseries_part_found(${id} found)
    if(NOT found)
      get_property(text GLOBAL PROPERTY DEPTHSERIES_PART_${id}_TEXT)
      depthseries_part_why(${id} why)
      list(APPEND reasons "${text}, ${why}")
    endif()
  endforeach()
  if(reasons)
    list(JOIN reasons "; " joined)
    set(${out} "needs ${joined}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# A program the tests run, searched afresh at every configure (make test
# configures each time, so a tool installed or removed since is seen).
function(depthseries_tool_part id program text package)
  unset(DEPTHSERIES_TOOL_${id} CACHE)
  find_program(DEPTHSERIES_TOOL_${id} ${program})
  depthseries_part(${id} "${text}" "${package}" "${DEPTHSERIES_TOOL_${id}}")
  mark_as_advanced(DEPTHSERIES_TOOL_${id})
endfunction()

# The summary at the end of the configure step.
function(depthseries_part_summary)
  get_property(parts GLOBAL PROPERTY DEPTHSERIES_PARTS)
  message(STATUS "Optional parts (make test configures again, so a package installed later "
                 "is used):")
  foreach(id ${parts})
    get_property(text GLOBAL PROPERTY DEPTHSERIES_PART_${id}_TEXT)
    depthseries_part_found(${id} found)
    if(found)
      set(state "found")
    else()
      depthseries_part_why(${id} why)
      set(state "left out, ${why}")
    endif()
    message(STATUS "  ${text}: ${state}")
  endforeach()
endfunction()

# depthseries_script_test(NAME LABEL label [TIMEOUT s] [NEEDS part...]
#                         COMMAND ...): a test that is not a GoogleTest
# program. Where a part it needs is missing, a stand-in of the same name
# prints the reason and is reported as skipped.
function(depthseries_script_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "NEEDS;COMMAND" ${ARGN})
  depthseries_part_reason(reason ${T_NEEDS})
  if(reason)
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "Skipped: ${reason}")
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "^Skipped: ")
  else()
    add_test(NAME ${name} COMMAND ${T_COMMAND})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL})
  if(T_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()

# depthseries_stand_in(TARGET LABEL REASON SOURCES...): a GoogleTest program
# in the place of one that cannot be compiled here, with every test of the
# sources under the same name, each skipped with the reason.
function(depthseries_stand_in target label reason)
  string(REPLACE "\\" "\\\\" reason "${reason}")
  string(REPLACE "\"" "\\\"" reason "${reason}")
  set(body "// Stands in for ${target}, which this build cannot compile.\n#include <gtest/gtest.h>\n")
  set(test_regex "\nTEST(_F)?\\([ \n]*([A-Za-z0-9_]+),[ \n]*([A-Za-z0-9_]+)\\)")
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE)
    file(READ ${path} text)
    string(REGEX MATCHALL "${test_regex}" tests "${text}")
    foreach(test ${tests})
      string(REGEX REPLACE "${test_regex}" "TEST(\\2, \\3)" declaration "${test}")
      string(APPEND body "${declaration} { GTEST_SKIP() << \"${reason}\"; }\n")
    endforeach()
    # A test added to the source is stood in for at the next build.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  endforeach()
  # Written only when it changes, so a configure alone rebuilds nothing.
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_stand_in.cpp CONTENT "${body}"
       @ONLY)
  add_executable(${target} ${CMAKE_CURRENT_BINARY_DIR}/${target}_stand_in.cpp)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label})
endfunction()
