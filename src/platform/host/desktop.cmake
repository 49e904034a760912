# The desktop half of the host backend: the Win* calls written once on the
# desktop interface, the run-time choice of desktop, and one directory per
# desktop family, each with its own list.
target_sources(taskherd_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_notice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_owner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_switch_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_wait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_library.cpp
)
target_link_libraries(taskherd_platform PRIVATE ${CMAKE_DL_LIBS})
include(${CMAKE_CURRENT_LIST_DIR}/x11/x11.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/sway/sway.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/wlroots/wlroots.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/dbus/dbus.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/kwin/kwin.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/gnome/gnome.cmake)
