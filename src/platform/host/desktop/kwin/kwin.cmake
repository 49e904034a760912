# The KWin desktop: scripts run through KWin's D-Bus scripting interface.
target_sources(taskherd_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/kwin_bus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kwin_desktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kwin_script.cpp
)
