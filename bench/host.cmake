# The host's process lookups against pgrep, on the machine's own process table.
add_executable(taskherd_host_benchmark ${CMAKE_CURRENT_LIST_DIR}/host_benchmark.cpp)
target_link_libraries(taskherd_host_benchmark PRIVATE benchmark::benchmark)
target_compile_definitions(taskherd_host_benchmark PRIVATE
                           TASKHERD_BINARY="$<TARGET_FILE:taskherd>")
add_dependencies(taskherd_host_benchmark taskherd)
