# The host backend's process half on the real machine: /proc, signals to
# children the tests start, the locale's language.
add_executable(taskherd_host_process_tests
  ${CMAKE_CURRENT_LIST_DIR}/process_children.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_snapshot_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_kill_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_language_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_sessions_test.cpp
)
target_link_libraries(taskherd_host_process_tests PRIVATE taskherd_msg taskherd_platform
                      GTest::gtest_main)
gtest_discover_tests(taskherd_host_process_tests)
