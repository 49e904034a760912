target_sources(taskherd_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/host_process_backend.cpp)
