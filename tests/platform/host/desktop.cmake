# The X11 desktop of the host backend, tested on private Xvfb desktops with
# the common window managers and those that differ from them, real clients
# and a test client of our own (support/test_client.cpp).
add_executable(taskherd_desktop_tests
  ${CMAKE_CURRENT_LIST_DIR}/x11/x11_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/x11_list_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/x11_actions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/x11_managers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/x11_session_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/x11_state_test.cpp
)
target_include_directories(taskherd_desktop_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(taskherd_desktop_tests PRIVATE taskherd_platform taskherd_test_support
                      GTest::gtest_main)
target_compile_definitions(taskherd_desktop_tests PRIVATE
  TEST_CLIENT="$<TARGET_FILE:desktop_test_client>"
  TASKHERD_BINARY="$<TARGET_FILE:taskherd>")
add_dependencies(taskherd_desktop_tests desktop_test_client taskherd)
gtest_discover_tests(taskherd_desktop_tests PROPERTIES TIMEOUT 90)
