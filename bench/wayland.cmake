# `taskherd /L` and `/V` against `swaymsg -t get_tree`, and one action, on a
# private headless sway of 50 windows.
add_executable(taskherd_wayland_benchmark
  wayland_benchmark.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/host/desktop_xserver.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/host/wayland_desktop.cpp)
target_include_directories(taskherd_wayland_benchmark PRIVATE
  ${PROJECT_SOURCE_DIR}/tests/platform/host)
target_link_libraries(taskherd_wayland_benchmark PRIVATE benchmark::benchmark
                      nlohmann_json::nlohmann_json)
target_compile_definitions(taskherd_wayland_benchmark PRIVATE
  TASKHERD_BINARY="$<TARGET_FILE:taskherd>")
add_dependencies(taskherd_wayland_benchmark taskherd)
