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
target_link_libraries(taskherd_platform PRIVATE PkgConfig::TASKHERD_XCB)
