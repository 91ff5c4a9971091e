# `cpack -G DEB`: one Debian package with everything a cash desk needs, named
# plexanoui_<version>_<architecture>.deb.
set(CPACK_PACKAGE_NAME plexanoui)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cash-desk library of a municipal administration, without a user interface")
set(CPACK_PACKAGE_CONTACT "PlexaNoUI maintainers <maintainers@plexanoui.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "libplexanoui.so does the cash-desk work of a municipal administration for a
host application over a Firebird database: payers, tax orders, interest,
payments and their documents. The package holds the library with its header,
CMake package and pkg-config file, the C interface libplexanoui-c.so with its
header and pkg-config file, the example hosts, the login library
libVisLGAPI.so, the reference host plexa-desk and the database scripts
plexa-desk init-db uses.")
# The client libraries the library is linked with, and the C and C++
# runtime: dpkg-shlibdeps works them out with their versions when it is
# there; otherwise they are named here.
find_program(PLEXA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PLEXA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfbclient2, libpq5, libc6, libstdc++6, libgcc-s1")
endif()
# plexa-desk init-db runs the scripts with isql-fb; an embedded database
# needs the engine. A desk that works on a server needs neither.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "firebird3.0-utils, firebird3.0-server-core")
# ldconfig runs when the package comes and goes. (The login library is
# loaded by its file name, so there is no shlibs file to offer.)
file(WRITE ${PROJECT_BINARY_DIR}/debian/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/triggers)

include(CPack)
