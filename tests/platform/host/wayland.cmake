# The Wayland desktops of the host backend: their parsing and handles alone,
# and each against a private headless compositor (sway, as itself and as a
# plain wlroots compositor; weston, which offers no window list) with real
# clients, read back with the compositor's own tools.
add_executable(taskherd_wayland_tests
  ${CMAKE_CURRENT_LIST_DIR}/sway/sway_json_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sway/sway_tree_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sway/sway_desktop_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sway/sway_state_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wlroots/wlroots_handles_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wlroots/wlroots_desktop_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wlroots/wlroots_state_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weston_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compositor_gone_test.cpp
)
target_include_directories(taskherd_wayland_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(taskherd_wayland_tests PRIVATE taskherd_platform taskherd_test_support
                      GTest::gtest_main)
target_compile_definitions(taskherd_wayland_tests PRIVATE TASKHERD_BINARY="$<TARGET_FILE:taskherd>"
                           BUS_NAME_HOLDER="$<TARGET_FILE:bus_name_holder>")
add_dependencies(taskherd_wayland_tests taskherd bus_name_holder)

# A stand-in for a desktop that owns its bus name and serves nothing.
add_executable(bus_name_holder ${CMAKE_CURRENT_LIST_DIR}/bus_name_holder.cpp)
find_package(PkgConfig REQUIRED)
pkg_check_modules(HOLDER_SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
target_link_libraries(bus_name_holder PRIVATE PkgConfig::HOLDER_SYSTEMD)
gtest_discover_tests(taskherd_wayland_tests PROPERTIES TIMEOUT 90)
