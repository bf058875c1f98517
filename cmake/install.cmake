# cmake --install: morvane-cli always; with the GUI also the desktop program and, on
# freedesktop systems, its icon and an application-menu entry. The entry has no MimeType:
# Morvane never becomes an "Open With" handler for .ai or .eps files.
include(GNUInstallDirs)

install(TARGETS morvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(MORVANE_GUI)
  install(TARGETS morvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(NOT WIN32)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/morvane.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/morvane.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  endif()
endif()

if(MORVANE_TESTS AND NOT WIN32)
  enable_testing()
  add_test(NAME install_layout
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DPREFIX=${CMAKE_BINARY_DIR}/install-check -DGUI=${MORVANE_GUI}
                   -P ${CMAKE_SOURCE_DIR}/cmake/check_install.cmake)
endif()
