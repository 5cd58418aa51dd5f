# Installation (cmake --install, make install PREFIX=...) and the Debian
# package (make package). Included by the top-level list after the program's
# target is defined.
include(GNUInstallDirs)

install(TARGETS depthseries RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The NetCDF format and the pictures, loaded at run time from LIBDIR/depthseries
# (found from the program's own folder, so the install prefix may move).
get_property(output_modules GLOBAL PROPERTY DEPTHSERIES_OUTPUT_MODULE_TARGETS)
if(output_modules)
  install(TARGETS ${output_modules} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/depthseries)
endif()
# Manual pages are installed compressed, as Debian keeps them.
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
  set(man_gz ${CMAKE_BINARY_DIR}/depthseries.1.gz)
  add_custom_command(OUTPUT ${man_gz}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_SOURCE_DIR}/docs/depthseries.1 > ${man_gz}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/depthseries.1)
  add_custom_target(manual_page ALL DEPENDS ${man_gz})
  add_dependencies(depthseries manual_page)
  install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${CMAKE_SOURCE_DIR}/docs/depthseries.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/completions/depthseries.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME depthseries)
install(FILES ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The manual and its pictures, where the README's relative links find them.
file(GLOB manual_pages ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/images
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME depthseries)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "depthseries maintainers <depthseries@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Depth series, CSV and CF NetCDF from soil-state profile files of ground models")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The shared libraries the program and its modules link (NetCDF, the plotting
# library) become the package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The completion installed under bash-completion/completions needs it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_PACKAGE_FILE_NAME "depthseries_${PROJECT_VERSION}")
include(CPack)
