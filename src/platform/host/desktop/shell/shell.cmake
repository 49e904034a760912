# What the desktops that a script inside the shell answers for (KWin, GNOME
# Shell) share, whatever carries the script's answer: the JSON window list it
# sends and the request written on it, read back from list to list.
target_sources(taskherd_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/shell_desktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_windows.cpp
)
target_link_libraries(taskherd_platform PRIVATE nlohmann_json::nlohmann_json)
