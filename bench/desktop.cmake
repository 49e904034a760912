# `taskherd /L` against `wmctrl -l` on a private desktop of 100 windows.
add_executable(taskherd_desktop_benchmark desktop_benchmark.cpp)
target_link_libraries(taskherd_desktop_benchmark PRIVATE taskherd_test_support
                      benchmark::benchmark)
target_compile_definitions(taskherd_desktop_benchmark PRIVATE
  TASKHERD_BINARY="$<TARGET_FILE:taskherd>"
  TEST_CLIENT="$<TARGET_FILE:desktop_test_client>")
add_dependencies(taskherd_desktop_benchmark taskherd desktop_test_client)
