# depthseries_output_module(TARGET FILE NAME SOURCES ... LIBRARIES ...
#                           [DEFINITIONS ...])
# One output built as a module the program loads at run time (NAME.so beside
# the program, installed under LIBDIR/depthseries). The module is linked with
# its own library only: the record, profile and output code it calls is the
# program's, exported by the program (cmake/program_exports.list), so there is one
# channel table and one end of the run. Only the module's entry is exported.
function(depthseries_output_module target)
  cmake_parse_arguments(M "" "FILE" "SOURCES;LIBRARIES;DEFINITIONS" ${ARGN})
  add_library(${target} MODULE ${M_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${M_FILE}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    # The libraries are found where the system keeps them, as for the program.
    SKIP_BUILD_RPATH ON)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE DEPTHSERIES_VERSION="${PROJECT_VERSION}"
                             ${M_DEFINITIONS})
  target_link_libraries(${target} PRIVATE ${M_LIBRARIES})
  set_property(GLOBAL APPEND PROPERTY DEPTHSERIES_OUTPUT_MODULE_TARGETS ${target})
endfunction()
