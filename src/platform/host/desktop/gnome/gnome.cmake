# The GNOME Shell desktop through our shell extension. The extension comes in
# the two forms GNOME Shell loads (43 and 44: a script; 45 and later: an ES
# module), each made here from its template and the one window logic both
# share. The form for the GNOME Shell found at configure time (45 when none)
# is installed where GNOME Shell looks for the extensions of every user;
# both are installed under share/taskherd for a user whose shell differs.
target_sources(taskherd_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gnome_desktop.cpp)
include(GNUInstallDirs)

set(TASKHERD_GNOME_EXTENSION_UUID taskherd-windows@taskherd)
set(gnome_extension_source ${CMAKE_CURRENT_LIST_DIR}/extension)
file(READ ${gnome_extension_source}/windows.js WINDOW_LOGIC)
foreach(form 43 45)
  set(dir ${PROJECT_BINARY_DIR}/gnome-shell-${form}/${TASKHERD_GNOME_EXTENSION_UUID})
  configure_file(${gnome_extension_source}/extension-${form}.js.in ${dir}/extension.js @ONLY)
  configure_file(${gnome_extension_source}/metadata-${form}.json ${dir}/metadata.json COPYONLY)
  set(TASKHERD_GNOME_EXTENSION_${form} ${dir})
  install(DIRECTORY ${dir} DESTINATION ${CMAKE_INSTALL_DATADIR}/taskherd/gnome-shell-${form})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${gnome_extension_source}/windows.js)

if(NOT DEFINED TASKHERD_GNOME_SHELL_FORM)
  set(form 45)
  find_program(GNOME_SHELL_PROGRAM gnome-shell)
  if(GNOME_SHELL_PROGRAM)
    execute_process(COMMAND ${GNOME_SHELL_PROGRAM} --version OUTPUT_VARIABLE shell_version
                    ERROR_QUIET)
    if(shell_version MATCHES "GNOME Shell ([0-9]+)" AND CMAKE_MATCH_1 LESS 45)
      set(form 43)
    endif()
  endif()
  set(TASKHERD_GNOME_SHELL_FORM ${form} CACHE STRING
      "The form of the GNOME Shell extension installed for every user: 43 (GNOME 43, 44) or 45 (45 and later)")
endif()
install(DIRECTORY ${TASKHERD_GNOME_EXTENSION_${TASKHERD_GNOME_SHELL_FORM}}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions)
