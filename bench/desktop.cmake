# `taskherd /L` against `wmctrl -l` on a private desktop of 100 windows.
if(NOT TARGET desktop_test_client)
  find_package(X11 REQUIRED)
  add_executable(desktop_test_client ${PROJECT_SOURCE_DIR}/tests/platform/host/test_client.cpp)
  target_link_libraries(desktop_test_client PRIVATE X11::X11)
endif()
add_executable(taskherd_desktop_benchmark
  desktop_benchmark.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/host/desktop_xserver.cpp)
target_include_directories(taskherd_desktop_benchmark PRIVATE
  ${PROJECT_SOURCE_DIR}/tests/platform/host)
target_link_libraries(taskherd_desktop_benchmark PRIVATE benchmark::benchmark)
target_compile_definitions(taskherd_desktop_benchmark PRIVATE
  TASKHERD_BINARY="$<TARGET_FILE:taskherd>"
  TEST_CLIENT="$<TARGET_FILE:desktop_test_client>")
add_dependencies(taskherd_desktop_benchmark taskherd desktop_test_client)
