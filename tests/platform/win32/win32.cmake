# Windows-only parts of the platform tests: the resource on the test executable, and a
# second executable built without one, to show the version query's "nothing".
target_link_libraries(platform_tests PRIVATE morvane_winres)
add_executable(version_probe ${CMAKE_CURRENT_LIST_DIR}/version_probe.cpp)
target_link_libraries(version_probe PRIVATE morvane_platform)
add_dependencies(platform_tests version_probe)
