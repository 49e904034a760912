# `taskherd /L` and `/V` against `swaymsg -t get_tree`, and one action, on a
# private headless sway of 50 windows.
add_executable(taskherd_wayland_benchmark wayland_benchmark.cpp)
target_link_libraries(taskherd_wayland_benchmark PRIVATE taskherd_test_support
                      benchmark::benchmark)
target_compile_definitions(taskherd_wayland_benchmark PRIVATE
  TASKHERD_BINARY="$<TARGET_FILE:taskherd>")
add_dependencies(taskherd_wayland_benchmark taskherd)
