# The desktop half of the host backend: the X11 desktop through Xlib, EWMH
# and the X-Resource extension.
find_package(X11 REQUIRED)
if(NOT X11_XRes_FOUND)
  message(FATAL_ERROR "the X-Resource extension library (libxres-dev) is missing")
endif()
target_sources(taskherd_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_hidden.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_owner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_position.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_stacking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_x11.cpp
)
target_link_libraries(taskherd_platform PRIVATE X11::X11 X11::XRes)
