# What `cmake --install` puts where, and the Debian package CPack builds from it.
#
#   bin/qrfx
#   share/man/man1/qrfx.1
#   share/doc/qrfx/README.md
#   share/doc/qrfx/examples/<sample>/...   (every sample folder, without out/)

include(GNUInstallDirs)

install(FILES ${CMAKE_SOURCE_DIR}/docs/qrfx.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The folder is read when installing, so samples added later need no change
# here; out/ holds what scripts/run-samples.sh wrote and is left behind.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        PATTERN out EXCLUDE)

if(QRFX_BUILD_TESTS)
  add_test(NAME install_layout
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                   -P ${CMAKE_SOURCE_DIR}/cmake/install_layout_test.cmake)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qrfx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "qrfx developers")
set(CPACK_PACKAGE_CONTACT "qrfx developers <qrfx@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Tarvelle Conversion Filter: stock prices into comma-delimited price lines")
set(CPACK_PACKAGE_DESCRIPTION "qrfx reads stock prices captured or downloaded from \
CompuServe, Prodigy, AOL, GEnie and Delphi, or kept in MetaStock and TeleChart 2000 \
databases, and writes one comma-delimited line per price for a portfolio manager. It \
runs unattended with a status file, or interactively in a terminal window with menus.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (dpkg-dev) derives the dependencies with their versions from
# the executable: libc6 alone when ncursesw, tinfo, SQLite and the C++ library
# are linked in (QRFX_STATIC_LIBS), else also libstdc++6, libncursesw6,
# libtinfo6 and libsqlite3-0.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
