# Installs the build into PREFIX and checks what a desktop sees of it.
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

include(GNUInstallDirs)
foreach(f ${CMAKE_INSTALL_BINDIR}/morvane ${CMAKE_INSTALL_BINDIR}/morvane-cli
          share/icons/hicolor/scalable/apps/morvane.svg share/applications/morvane.desktop)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

file(STRINGS "${PREFIX}/share/applications/morvane.desktop" lines)
foreach(want "Exec=morvane %F" "Icon=morvane" "Name=Morvane" "Type=Application")
  if(NOT want IN_LIST lines)
    message(FATAL_ERROR "desktop entry lacks '${want}'")
  endif()
endforeach()
foreach(line IN LISTS lines)
  # A MimeType line would make Morvane an "Open With" handler; NoDisplay would hide it.
  if(line MATCHES "^(MimeType|NoDisplay)")
    message(FATAL_ERROR "desktop entry must not carry '${line}'")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
