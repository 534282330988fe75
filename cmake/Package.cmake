# `cpack` in a release build folder makes zelk-drift_VERSION_ARCH.deb of what `cmake --install`
# puts under /usr (cmake/Install.cmake), stripped. Its dependencies are the shared libraries
# the programs link to, as dpkg-shlibdeps finds them, and the font the settings name.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelk-drift)
set(CPACK_PACKAGE_VENDOR "The Zelk Drift developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "one-button arcade game: slide a cube along sinking platforms")
set(CPACK_PACKAGE_DESCRIPTION
    "A cube slides on its own along a track of floating platforms. One press-and-hold control\n"
    "turns it, jumps it or stops it, and spends energy; platforms sink once touched; coins buy\n"
    "skins. Also contains zelk-drift-server, the leaderboard server that re-simulates every\n"
    "score it is sent.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Zelk Drift developers <zelk-drift@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The font is read at run time (the settings name its path); GL needs a driver.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1-mesa-dri | libgl1-amber-dri")
# The server keeps its scores in PostgreSQL, which may be on another machine.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "postgresql")
include(CPack)
