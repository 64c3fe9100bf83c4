# cmake --install: the host programs, the board files and the man pages;
# cpack: the same as a Debian package.
include(GNUInstallDirs)
install(TARGETS tolvex-pc tolvex-linux RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/boards/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvex/boards)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/man/tolvex-pc.1 ${CMAKE_CURRENT_SOURCE_DIR}/man/tolvex-linux.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvex)
set(CPACK_PACKAGE_VERSION 0.1.0)
set(CPACK_PACKAGE_CONTACT "Tolvex developers <tolvex@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Stage firmware updates: on a simulated PC (tolvex-pc) and on this PC under Linux (tolvex-linux)")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
