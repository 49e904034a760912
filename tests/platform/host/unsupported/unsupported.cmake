# The template desktop on its own: every call answers that it has no means.
add_executable(taskherd_unsupported_desktop_tests
  ${CMAKE_CURRENT_LIST_DIR}/unsupported_desktop_test.cpp)
target_link_libraries(taskherd_unsupported_desktop_tests PRIVATE taskherd_platform
                      GTest::gtest_main)
gtest_discover_tests(taskherd_unsupported_desktop_tests)
