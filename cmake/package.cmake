# The Debian package: `cmake --build build --target package` (or scripts/package.sh, which builds
# it with Debian's hardening flags) makes zulan_VERSION_ARCH.deb from the install rules. Its
# dependencies come from the executable itself, through dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zulan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Zulan team")
set(CPACK_PACKAGE_CONTACT "The Zulan team <zulan@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player worm duel on one keyboard")
# The synopsis above is the first line of the package's description; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zulan is an arcade duel for two players who share a keyboard or use game
pads: each steers a worm over a wrapping arena. A worm grows by eating,
leaves its body behind its head and dies when its head runs into a body,
its own or the other's. Items feed or shrink a worm, slow it, speed it,
stop it, or shake up the whole screen. A high-score table with a fire effect
closes every game.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# A Debian package lives under /usr, whatever prefix `cmake --install` uses.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
