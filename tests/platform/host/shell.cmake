# The KWin and GNOME Shell desktops, each on a private headless session with
# real clients; checked with a KWin script of the test's own, with the
# extension's list through gdbus, and with xwininfo for Xwayland.
add_executable(taskherd_shell_desktop_tests
  ${CMAKE_CURRENT_LIST_DIR}/kwin/kwin_desktop_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gnome/gnome_desktop_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_gone_test.cpp
)
target_include_directories(taskherd_shell_desktop_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(taskherd_shell_desktop_tests PRIVATE taskherd_platform taskherd_test_support
                      GTest::gtest_main)
target_compile_definitions(taskherd_shell_desktop_tests PRIVATE
  GNOME_EXTENSION="${PROJECT_BINARY_DIR}/gnome-shell-43/taskherd-windows@taskherd"
  GNOME_OTHER_EXTENSION="${PROJECT_BINARY_DIR}/gnome-shell-45/taskherd-windows@taskherd"
  TASKHERD_BINARY="$<TARGET_FILE:taskherd>")
add_dependencies(taskherd_shell_desktop_tests taskherd)
gtest_discover_tests(taskherd_shell_desktop_tests PROPERTIES TIMEOUT 120)

# What the D-Bus desktops share, on its own: the JSON window list.
add_executable(taskherd_shell_windows_tests ${CMAKE_CURRENT_LIST_DIR}/shell_windows_test.cpp)
target_link_libraries(taskherd_shell_windows_tests PRIVATE taskherd_platform GTest::gtest_main)
gtest_discover_tests(taskherd_shell_windows_tests)
