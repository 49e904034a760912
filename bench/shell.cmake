# `taskherd /L`, `/V` and one action on private KWin and GNOME Shell sessions
# of 50 Wayland windows.
add_executable(taskherd_shell_benchmark
  shell_benchmark.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/host/desktop_xserver.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/host/shell_session.cpp)
target_include_directories(taskherd_shell_benchmark PRIVATE
  ${PROJECT_SOURCE_DIR}/tests/platform/host)
target_link_libraries(taskherd_shell_benchmark PRIVATE benchmark::benchmark)
target_compile_definitions(taskherd_shell_benchmark PRIVATE
  TASKHERD_BINARY="$<TARGET_FILE:taskherd>"
  GNOME_EXTENSION="${PROJECT_SOURCE_DIR}/src/platform/host/gnome/extension/taskherd-windows@taskherd")
add_dependencies(taskherd_shell_benchmark taskherd)
