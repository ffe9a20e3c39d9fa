# What `cmake --install` puts where, and the Debian package CPack builds from it.
include(GNUInstallDirs)

install(TARGETS tarvelo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES examples/Help.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvelo)
install(FILES examples/draws-6-45.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvelo/examples)
# The game profiles, found by both programs beside their bin folder (tickets/GameFolders.h).
install(DIRECTORY examples/games/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvelo/games
  FILES_MATCHING PATTERN "*.toml")

if(TARVELO_BUILD_GUI)
  install(TARGETS tarvelo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # The menu entry starts the program through a launcher that picks its start folder. Both name
  # absolute paths, known only when installing (`--prefix`, CPack's /usr).
  install(CODE "
    set(TARVELO_BINARY \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tarvelo\")
    set(TARVELO_LAUNCHER
        \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/tarvelo/tarvelo-start\")
    configure_file(${PROJECT_SOURCE_DIR}/packaging/tarvelo-start.in
                   ${PROJECT_BINARY_DIR}/packaging/tarvelo-start @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/tarvelo.desktop.in
                   ${PROJECT_BINARY_DIR}/packaging/tarvelo.desktop @ONLY)")
  install(PROGRAMS ${PROJECT_BINARY_DIR}/packaging/tarvelo-start
    DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tarvelo)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/tarvelo.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES packaging/tarvelo.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvelo)
set(CPACK_PACKAGE_VENDOR "Tarvelo project")
set(CPACK_PACKAGE_CONTACT "Tarvelo project <tarvelo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "analyser of numeric lotteries")
set(CPACK_PACKAGE_DESCRIPTION "Ranks the numbers of a numeric lottery (K of N) by a history of \
draws, back-tests the rankings against chance and combines them into a forecast: a desktop \
program (Qt 6) and a batch front end, both in Russian.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the programs link come from dpkg-shlibdeps; the rest is what they use at run
# time: Arial's metric twin for the fixed layout, Qt's Russian texts, the start folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
# The window icon is the SVG theme icon, drawn by Qt's SVG plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, libqt6svg6, xdg-user-dirs")
include(CPack)
