# `taskherd /L`, `/V` and one action on private KWin and GNOME Shell sessions
# of 50 Wayland windows; in the Debian 13 root too:
#   scripts/debian13-run.sh SOURCE BUILD -- BUILD/bench/taskherd_shell_benchmark
# (absolute paths: the command starts in the root's /; the root has no
# libbenchmark of this machine's version: give it one by LD_LIBRARY_PATH).
add_executable(taskherd_shell_benchmark shell_benchmark.cpp)
target_link_libraries(taskherd_shell_benchmark PRIVATE taskherd_test_support
                      benchmark::benchmark)
target_compile_definitions(taskherd_shell_benchmark PRIVATE
  TASKHERD_BINARY="$<TARGET_FILE:taskherd>"
  GNOME_EXTENSION_43="${PROJECT_BINARY_DIR}/gnome-shell-43/taskherd-windows@taskherd"
  GNOME_EXTENSION_45="${PROJECT_BINARY_DIR}/gnome-shell-45/taskherd-windows@taskherd")
add_dependencies(taskherd_shell_benchmark taskherd)
