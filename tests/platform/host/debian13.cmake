# Today's desktops (GNOME Shell 48, KWin 6, sway 1.10, labwc, wayfire, cage,
# weston 14) in the Debian 13 test root: the same tests as on this machine's
# desktops and those of the compositors it lacks, built here and run there
# by debian13_main.cpp. The root is made (or found
# cached) once, first, by the setup test. Only in the build without
# sanitizers: the root has no sanitizer runtime of this compiler.
if(TASKHERD_SANITIZE)
  return()
endif()

# Where the root cannot be made (not root, no archive) it is skipped, but in CI.
add_test(NAME debian13.root COMMAND sh -c
         "'${PROJECT_SOURCE_DIR}/scripts/debian13-root.sh' || { [ -z \"$CI\" ] && exit 77; exit 1; }")
set_tests_properties(debian13.root PROPERTIES FIXTURES_SETUP debian13 TIMEOUT 1500
                     SKIP_RETURN_CODE 77)

function(debian13_tests name)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/debian13_main.cpp ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(${name} PRIVATE taskherd_platform taskherd_test_support GTest::gtest)
  target_compile_definitions(${name} PRIVATE
    TASKHERD_BINARY="$<TARGET_FILE:taskherd>"
    TASKHERD_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TASKHERD_BUILD_DIR="${PROJECT_BINARY_DIR}")
  add_dependencies(${name} taskherd)
  # Each holds a compositor with software rendering: counted as three
  # processors, so that a parallel run does not start more than the machine
  # can render in time.
  gtest_discover_tests(${name} TEST_PREFIX debian13.
                       PROPERTIES TIMEOUT 180 FIXTURES_REQUIRED debian13 SKIP_RETURN_CODE 77
                                  PROCESSORS 3)
endfunction()

debian13_tests(taskherd_debian13_shell_tests
  ${CMAKE_CURRENT_LIST_DIR}/kwin/kwin_desktop_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gnome/gnome_desktop_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_gone_test.cpp
)
target_compile_definitions(taskherd_debian13_shell_tests PRIVATE
  GNOME_EXTENSION="${PROJECT_BINARY_DIR}/gnome-shell-45/taskherd-windows@taskherd"
  GNOME_OTHER_EXTENSION="${PROJECT_BINARY_DIR}/gnome-shell-43/taskherd-windows@taskherd"
  GNOME_TITLED_TERMINAL)

debian13_tests(taskherd_debian13_wayland_tests
  ${CMAKE_CURRENT_LIST_DIR}/sway/sway_desktop_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wlroots/wlroots_desktop_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wlroots/wlroots_compositors_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/weston_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compositor_gone_test.cpp
)
target_compile_definitions(taskherd_debian13_wayland_tests PRIVATE
  BUS_NAME_HOLDER="$<TARGET_FILE:bus_name_holder>")
add_dependencies(taskherd_debian13_wayland_tests bus_name_holder)
