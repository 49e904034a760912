# The sway desktop through its IPC socket, its JSON read by a reader of its own.
target_sources(taskherd_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sway_desktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sway_ipc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sway_json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sway_tree.cpp
)
