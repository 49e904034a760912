# The X11 desktop through XCB, its ICCCM helpers and the X-Resource extension.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TASKHERD_XCB REQUIRED IMPORTED_TARGET xcb xcb-icccm xcb-res)
target_sources(taskherd_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/x11_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_compound_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_desktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_facts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_hidden.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_owner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_position.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_recent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_size_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_stacking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_state_extra.cpp
)
# XCB linked in: its three libraries and the two that libxcb loads (with
# libbsd and libmd behind them) cost every command, on any desktop, more
# than a short listing takes. glibc has the one libbsd call libXdmcp makes.
if(TASKHERD_STATIC_XCB)
  foreach(lib xcb-icccm xcb-res xcb Xau Xdmcp)
    find_library(TASKHERD_ARCHIVE_${lib} lib${lib}.a REQUIRED)
    target_link_libraries(taskherd_platform PRIVATE ${TASKHERD_ARCHIVE_${lib}})
  endforeach()
  target_include_directories(taskherd_platform PRIVATE ${TASKHERD_XCB_INCLUDE_DIRS})
else()
  target_link_libraries(taskherd_platform PRIVATE PkgConfig::TASKHERD_XCB)
endif()
