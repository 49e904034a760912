# The process half of the host backend: /proc, signals, files, language, sessions.
target_sources(taskherd_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/host_process_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_proc_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_process_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_process_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_process_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_process_kill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_process_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_process_language.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_process_sessions.cpp
)
