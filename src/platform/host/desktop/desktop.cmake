# The desktop half of the host backend: the Win* calls written once on the
# desktop interface, the run-time choice of desktop, and one directory per
# desktop family, each with its own list and its TASKHERD_DESKTOP_* switch.
target_sources(taskherd_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_notice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_owner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_switch_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_wait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_desktop_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_library.cpp
)
target_link_libraries(taskherd_platform PRIVATE ${CMAKE_DL_LIBS})
if(TASKHERD_DESKTOP_KWIN OR TASKHERD_DESKTOP_GNOME)
  include(${CMAKE_CURRENT_LIST_DIR}/dbus/dbus.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/shell/shell.cmake)
endif()
foreach(family x11 sway wlroots kwin gnome)
  string(TOUPPER ${family} switch)
  if(TASKHERD_DESKTOP_${switch})
    include(${CMAKE_CURRENT_LIST_DIR}/${family}/${family}.cmake)
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/unsupported/unsupported.cmake)
# The switches as the probe order reads them; only the choice includes the
# header, so turning a family off or on rebuilds the choice and the link.
set(families_dir ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/desktop_families.h.in
               ${families_dir}/platform/host/desktop/desktop_families.h)
target_include_directories(taskherd_platform PRIVATE ${families_dir})
