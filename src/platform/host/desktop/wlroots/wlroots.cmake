# The generic wlroots desktop: the foreign-toplevel protocol through
# libwayland-client. wayland-scanner writes the protocol's client header and
# interface tables from the XML kept in protocol/ (taken unchanged from
# wlr-protocols, as Debian ships it, with its licence in the file), and the
# core protocol's tables from libwayland-dev's wayland.xml, so that the
# requests we send never refer to libwayland-client's own tables. The tables
# are C, compiled as C into a library of their own; libwayland-client itself
# is opened when the desktop is tried, so only its headers are used here.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(WAYLAND_DATADIR wayland-scanner pkgdatadir)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
set(core_xml ${WAYLAND_DATADIR}/wayland.xml)
if(NOT EXISTS ${core_xml})
  message(FATAL_ERROR "the Wayland core protocol XML (libwayland-dev) is missing")
endif()
set(foreign_toplevel_xml
    ${CMAKE_CURRENT_LIST_DIR}/protocol/wlr-foreign-toplevel-management-unstable-v1.xml)

set(protocol_dir ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
set(protocol_header ${protocol_dir}/wlr-foreign-toplevel-client.h)
set(protocol_code ${protocol_dir}/wlr-foreign-toplevel-protocol.c)
set(core_code ${protocol_dir}/wayland-core-protocol.c)
foreach(step "client-header;${foreign_toplevel_xml};${protocol_header}"
             "private-code;${foreign_toplevel_xml};${protocol_code}"
             "private-code;${core_xml};${core_code}")
  list(GET step 0 kind)
  list(GET step 1 xml)
  list(GET step 2 out)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${protocol_dir}
    COMMAND ${WAYLAND_SCANNER} ${kind} ${xml} ${out}
    DEPENDS ${xml}
    COMMENT "wayland-scanner ${kind} ${xml}"
    VERBATIM)
endforeach()

add_library(taskherd_wayland_protocols STATIC ${protocol_code} ${core_code} ${protocol_header})
target_include_directories(taskherd_wayland_protocols PRIVATE ${WAYLAND_CLIENT_INCLUDE_DIRS})
# The header is generated with the library: the desktop's sources wait for it.
add_dependencies(taskherd_platform taskherd_wayland_protocols)
set(protocol_users ${CMAKE_CURRENT_LIST_DIR}/wlroots_connection.cpp
                   ${CMAKE_CURRENT_LIST_DIR}/wlroots_desktop.cpp)
target_sources(taskherd_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/wayland_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wlroots_handles.cpp
  ${protocol_users}
)
# Only the sources that include the generated header see its directory, so
# that leaving the desktop out rebuilds none of the other sources.
set_source_files_properties(${protocol_users} TARGET_DIRECTORY taskherd_platform
  PROPERTIES INCLUDE_DIRECTORIES "${protocol_dir};${WAYLAND_CLIENT_INCLUDE_DIRS}")
target_link_libraries(taskherd_platform PRIVATE taskherd_wayland_protocols)
