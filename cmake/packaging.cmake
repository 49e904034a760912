# Install rules for the manual pages and documents, and the Debian package.
include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/man/taskherd.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/man/de/taskherd.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
              ${PROJECT_SOURCE_DIR}/docs/system-file.md
              ${PROJECT_SOURCE_DIR}/examples/desktop.json
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Only the rules above and the executable's go into the package: tests and
# benchmarks install nothing.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME taskherd)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The taskherd developers <taskherd@example.org>")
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
# links (the C library, the C++ runtime unless it is linked in, and libxcb,
# libxcb-icccm and libxcb-res for the X11 desktop). The
# libraries that only one desktop needs are opened when it is tried, so they
# are recommended: libsystemd's sd-bus (sd_bus_object_vtable_format since 245)
# for KWin and GNOME Shell, libwayland-client (wl_proxy_marshal_array_flags
# since 1.20) for the generic wlroots desktop.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsystemd0 (>= 245), libwayland-client0 (>= 1.20.0)")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
