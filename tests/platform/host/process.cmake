# The host backend's process half on the real machine: /proc, signals to
# children the tests start, the locale's language.
add_executable(taskherd_host_process_tests
  ${CMAKE_CURRENT_LIST_DIR}/process_children.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_snapshot_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_kill_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_language_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_sessions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_terminal_shell_test.cpp
)
target_link_libraries(taskherd_host_process_tests PRIVATE taskherd_msg taskherd_platform
                      GTest::gtest_main)
gtest_discover_tests(taskherd_host_process_tests)

# The tool on a private X desktop (the desktop tests' Xvfb helper) with
# clients of the test's own: instances by executable and failed kills.
add_executable(taskherd_host_process_desktop_tests
  ${CMAKE_CURRENT_LIST_DIR}/process_desktop_test.cpp
)
target_link_libraries(taskherd_host_process_desktop_tests PRIVATE taskherd_test_support
                      GTest::gtest_main)
target_compile_definitions(taskherd_host_process_desktop_tests PRIVATE
  TEST_CLIENT="$<TARGET_FILE:desktop_test_client>"
  TASKHERD_BINARY="$<TARGET_FILE:taskherd>")
add_dependencies(taskherd_host_process_desktop_tests desktop_test_client taskherd)
gtest_discover_tests(taskherd_host_process_desktop_tests PROPERTIES TIMEOUT 90)
