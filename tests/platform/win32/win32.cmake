# Windows-only parts of the platform tests: the resource on the test executable, and two
# more executables that print their version line: one without a version record, one
# whose record has two translations, one whose translation has no FileVersion.
target_link_libraries(platform_tests PRIVATE morvane_winres)
add_executable(version_probe ${CMAKE_CURRENT_LIST_DIR}/version_probe.cpp)
target_link_libraries(version_probe PRIVATE morvane_platform)
add_executable(version_probe_two ${CMAKE_CURRENT_LIST_DIR}/version_probe.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/two_translations.rc)
target_link_libraries(version_probe_two PRIVATE morvane_platform)
add_executable(version_probe_bare ${CMAKE_CURRENT_LIST_DIR}/version_probe.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/no_file_version.rc)
target_link_libraries(version_probe_bare PRIVATE morvane_platform)
add_dependencies(platform_tests version_probe version_probe_two version_probe_bare)
