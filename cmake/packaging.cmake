# Install rules for the manual pages and documents, and the Debian package.
include(GNUInstallDirs)
set(TASKHERD_MAINTAINER "The taskherd maintainers <maintainers@taskherd.invalid>"
    CACHE STRING "The Maintainer of the Debian package")

# The manual pages and the changelog go in compressed, as gzip -9n writes
# them for Debian's packages (no name or time in the header).
find_program(GZIP gzip REQUIRED)
set(compressed_dir ${PROJECT_BINARY_DIR}/compressed)
set(compressed)
foreach(pair "man/taskherd.1;man1/taskherd.1.gz" "man/de/taskherd.1;de/man1/taskherd.1.gz"
             "packaging/changelog;changelog.gz")
  list(GET pair 0 source)
  list(GET pair 1 target)
  get_filename_component(target_dir ${compressed_dir}/${target} DIRECTORY)
  add_custom_command(OUTPUT ${compressed_dir}/${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${target_dir}
    COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/${source} > ${compressed_dir}/${target}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    COMMENT "Compressing ${source}")
  list(APPEND compressed ${compressed_dir}/${target})
endforeach()
add_custom_target(taskherd_compressed_docs ALL DEPENDS ${compressed})

install(FILES ${compressed_dir}/man1/taskherd.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${compressed_dir}/de/man1/taskherd.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
              ${PROJECT_SOURCE_DIR}/docs/system-file.md
              ${PROJECT_SOURCE_DIR}/examples/desktop.json
              ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${compressed_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME taskherd)

# Only the rules above and the executable's go into the package: tests and
# benchmarks install nothing.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME taskherd)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TASKHERD_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "list the programs of the desktop's window list and act on them")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "taskherd lists the programs in the desktop's window list and acts on one of\n"
    "them: it tells whether a program runs (waiting for it if asked), activates,\n"
    "minimizes, maximizes, hides, restores, moves, sizes or closes its window,\n"
    "toggles its task-list entry, or kills its process. Programs are named by\n"
    "window title (exactly or by a regular expression), process id, window id,\n"
    "executable, or as the terminal session the tool runs in. Command files rely\n"
    "on its exact output and exit codes. It acts on the processes and the\n"
    "desktop of the machine (X11, sway or another wlroots compositor, KWin, or\n"
    "GNOME Shell through the extension the package installs), or on a\n"
    "simulated system kept in a JSON file.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the package of every shared library the executable
# links (the C library; the C++ runtime and XCB unless they are linked in). The
# libraries that only one desktop needs are opened when it is tried, so they
# are recommended: libsystemd's sd-bus (sd_bus_object_vtable_format since 245)
# for KWin and GNOME Shell, libwayland-client (wl_proxy_marshal_array_flags
# since 1.20) for the generic wlroots desktop.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsystemd0 (>= 245), libwayland-client0 (>= 1.20.0)")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
