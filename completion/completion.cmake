# The shell completion files, each where its shell looks for the completions
# of installed programs.
include(GNUInstallDirs)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/taskherd.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME taskherd)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/_taskherd
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/taskherd.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
