# The Debian package (scripts/package runs cpack on the release build). Its library
# dependencies come from dpkg-shlibdeps reading the installed program; only the font
# and OpenGL, which the program opens at run time rather than links, are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME isle-pavers)
set(CPACK_PACKAGE_VENDOR "Isle Pavers developers")
set(CPACK_PACKAGE_CONTACT "Isle Pavers developers <dev@isle-pavers.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D racing game: race across the islands, paving your way with bricks")
set(CPACK_PACKAGE_DESCRIPTION
    "Racers pick bricks up from spawners, carry them in a basket on their back and pave \
their own way across the water between islands. Computer-driven racers race the player; \
pickups, portal doors, shortcuts and a ball hazard shape each race. Coins won by rank buy \
skins and brick styles in the store's lucky draw.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # isle-pavers_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://isle-pavers.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, libgl1")
include(CPack)
