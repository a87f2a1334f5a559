# What `cmake --install` puts where, and the Debian package CPack builds from it.
#
#   bin/qrfx
#   share/man/man1/qrfx.1
#   share/doc/qrfx/README.md
#   share/doc/qrfx/examples/<sample>/...   (every sample folder, out/ empty)
#   lib/python3/dist-packages/qrfx/...     (the Python module, when it is built:
#                                           a package of its own, python3-qrfx)

include(GNUInstallDirs)

install(FILES ${CMAKE_SOURCE_DIR}/docs/qrfx.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The folder is read when installing, so samples added later need no change
# here; out/ holds what scripts/run-samples.sh wrote and is left behind, all
# but the folder itself, which a copied sample writes into.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        REGEX "/out/.+" EXCLUDE)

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

if(QRFX_BUILD_PYTHON)
  # Two packages: qrfx (everything installed without a component) and
  # python3-qrfx (the module, which needs no qrfx program).
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Unspecified python)
  set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME qrfx)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-qrfx)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}), python3 (<< ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}.99), python3-numpy, python3-pandas")
  # CPack puts the one summary above each package's own description.
  set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION "The Python module of the Tarvelle Conversion Filter: \
import qrfx reads MetaStock and TeleChart 2000 directories and online-service \
downloads into pandas DataFrames, with the converter of the qrfx package.")
endif()

include(CPack)
