# The sway desktop through its IPC socket, its JSON read with nlohmann-json.
target_sources(taskherd_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sway_desktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sway_ipc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sway_tree.cpp
)
target_link_libraries(taskherd_platform PRIVATE nlohmann_json::nlohmann_json)
