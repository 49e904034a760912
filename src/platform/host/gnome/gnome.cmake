# The GNOME Shell desktop through our shell extension, which is installed
# where GNOME Shell looks for the extensions of every user.
target_sources(taskherd_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gnome_desktop.cpp)
include(GNUInstallDirs)
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/extension/taskherd-windows@taskherd
        DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions)
