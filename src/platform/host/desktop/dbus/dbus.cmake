# What the D-Bus desktops (KWin, GNOME Shell) share: the session bus through
# sd-bus. libsystemd is opened when one of them is tried, so only its headers
# are used here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
target_sources(taskherd_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sd_bus_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_bus.cpp
)
target_include_directories(taskherd_platform PRIVATE ${SYSTEMD_INCLUDE_DIRS})
