# cmake --install: the two programs, and on freedesktop systems the icon and an
# application-menu entry. The entry has no MimeType: Morvane never becomes an
# "Open With" handler for .ai or .eps files.
include(GNUInstallDirs)

install(TARGETS morvane morvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(NOT WIN32)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/morvane.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/morvane.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

  if(MORVANE_TESTS)
    enable_testing()
    add_test(NAME install_layout
             COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                     -DPREFIX=${CMAKE_BINARY_DIR}/install-check
                     -P ${CMAKE_SOURCE_DIR}/cmake/check_install.cmake)
  endif()
endif()
