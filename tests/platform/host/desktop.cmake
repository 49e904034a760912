# The desktop half of the host backend, tested on private Xvfb desktops with
# the common window managers and those that differ from them, real clients
# and a test client of our own.
add_executable(desktop_test_client test_client.cpp)
find_package(X11 REQUIRED)
target_link_libraries(desktop_test_client PRIVATE X11::X11)

add_executable(taskherd_desktop_tests
  desktop_xserver.cpp
  desktop_text_test.cpp
  desktop_list_test.cpp
  desktop_actions_test.cpp
  desktop_managers_test.cpp
  desktop_session_test.cpp
  desktop_state_test.cpp
)
target_link_libraries(taskherd_desktop_tests PRIVATE taskherd_platform GTest::gtest_main)
target_compile_definitions(taskherd_desktop_tests PRIVATE
  TEST_CLIENT="$<TARGET_FILE:desktop_test_client>"
  TASKHERD_BINARY="$<TARGET_FILE:taskherd>")
add_dependencies(taskherd_desktop_tests desktop_test_client taskherd)
gtest_discover_tests(taskherd_desktop_tests PROPERTIES TIMEOUT 90)
