# `cpack -G DEB` in the build directory makes mirvek_<version>_amd64.deb for
# Debian 12: the engine, the addon and its descriptions, the dictionary and its
# notices, the command, the companion programs and the documentation.
#
# Every installed path is relative to the install prefix, and the programs find
# each other relative to themselves, so the package is laid out under /usr
# whatever prefix the build was configured with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirvek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Chinese pinyin input method for Fcitx5")
set(CPACK_PACKAGE_DESCRIPTION "Mirvek types Chinese from full or abbreviated pinyin, whole sentences,
telephone-keypad digits and Wubi codes, learns the words you choose and can
give traditional characters. This package holds the Fcitx5 addon, its engine
and main dictionary, the mirvek command, and the dictionary manager, symbol
table and about page offered in the input method's status menu.")
set(CPACK_PACKAGE_CONTACT "${MIRVEK_PACKAGE_MAINTAINER}")
# The runtime files only: the public header is for building against the engine.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};runtime;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries' packages come from dpkg-shlibdeps; Fcitx5 itself is
# loaded by no binary here, it loads the addon.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fcitx5")
# The symbol table types into other windows with xdotool, else it copies; the
# candidates and the companion windows need a font with Chinese characters.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdotool, fonts-noto-cjk | fonts-wqy-microhei")
# The changelog Debian asks of a native package, gzipped as dpkg expects.
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
set(debian_changelog ${PROJECT_BINARY_DIR}/debian/changelog.gz)
add_custom_command(OUTPUT ${debian_changelog}
                   COMMAND ${MIRVEK_GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/debian/changelog > ${debian_changelog}
                   DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog
                   COMMENT "Compressing the Debian changelog")
add_custom_target(debian_changelog ALL DEPENDS ${debian_changelog})
install(FILES ${debian_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/cmake/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# gzip: quick to build in CI, and dpkg reads it everywhere.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# Only what the build installs, not the build tree's own tests.
set(CPACK_STRIP_FILES ON)
include(CPack)
