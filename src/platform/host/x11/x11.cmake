# The X11 desktop through Xlib, EWMH and the X-Resource extension.
find_package(X11 REQUIRED)
if(NOT X11_XRes_FOUND)
  message(FATAL_ERROR "the X-Resource extension library (libxres-dev) is missing")
endif()
target_sources(taskherd_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/x11_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_desktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_hidden.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_owner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_position.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_size_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_stacking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_state_extra.cpp
)
target_link_libraries(taskherd_platform PRIVATE X11::X11 X11::XRes)
