# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of it: the
# game and its tools in bin/, the generated campaign in share/kova/, the desktop entry and
# the icon the generator draws.
install(TARGETS kova_game kova-check kova-makedata RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The build's own traces stay behind: the stamp and any log a run from the build tree left.
install(DIRECTORY ${KOVA_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kova
  PATTERN .generated EXCLUDE
  PATTERN kova.log EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/dist/kova.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KOVA_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)

set(CPACK_PACKAGE_NAME kova)
set(CPACK_PACKAGE_VENDOR "The Kova developers")
set(CPACK_PACKAGE_CONTACT "Kova developers <kova@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-player 3D action game with its demo campaign")
set(CPACK_PACKAGE_DESCRIPTION "Steer a character seen from behind through a chain of levels: \
walk, strafe, jump and dash, aim with the mouse and shoot the enemies. Includes kova-check, which \
checks a campaign of your own, and kova-makedata, which writes the demo campaign afresh.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the programs link, found by dpkg-shlibdeps; Mesa draws on any X display.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
