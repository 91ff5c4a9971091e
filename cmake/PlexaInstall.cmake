# What `cmake --install` puts where, in three components that the Debian
# packages follow:
#   runtime  the library and the C interface's library with their sonames,
#            the login library in a private folder beside them (the library
#            looks for it there), and, when PLEXA_INSTALL_CONFFILE is on,
#            /etc/plexa/plexanoui.conf
#   dev      the headers, the .so links, a CMake package, the pkg-config
#            files and the C and Python examples
#   desk     plexa-desk with its manual page, the database scripts and the
#            documentation with an example of the installation's settings
include(CMakePackageConfigHelpers)

set_target_properties(plexanoui PROPERTIES
  VERSION ${PLEXA_FILE_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR})
target_include_directories(plexanoui INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

set(PLEXA_CMAKE_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/PlexaNoUI")

install(TARGETS plexanoui EXPORT PlexaNoUITargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
if(TARGET VisLGAPI)
  # A private folder of the library's own: the login library is loaded by
  # its file name and is no public library of the system.
  install(TARGETS VisLGAPI LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/plexanoui COMPONENT runtime)
endif()
# The installation's settings file itself (a package's conffile); an
# installation into a prefix gets only the example below.
option(PLEXA_INSTALL_CONFFILE "Install /etc/plexa/plexanoui.conf" OFF)
if(PLEXA_INSTALL_CONFFILE)
  install(FILES ${PROJECT_SOURCE_DIR}/etc/plexanoui.conf
    DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/plexa RENAME plexanoui.conf COMPONENT runtime)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/include/plexanoui.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

install(TARGETS plexa-desk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desk)
install(FILES ${PROJECT_BINARY_DIR}/tools/plexa-desk/plexa-desk.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT desk)

# The C interface: its library goes with the runtime, its header, pkg-config
# file and the examples with the development files.
install(TARGETS plexanoui-c EXPORT PlexaNoUITargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/include/plexanoui_c.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/examples/payment.c ${PROJECT_SOURCE_DIR}/examples/payment.py
  ${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT dev)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/db/firebird ${PROJECT_SOURCE_DIR}/db/postgres
  DESTINATION ${PLEXA_INSTALL_DBDIR} USE_SOURCE_PERMISSIONS COMPONENT desk)

file(GLOB PLEXA_DOCS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PLEXA_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT desk)
install(FILES ${PROJECT_SOURCE_DIR}/etc/plexanoui.conf
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples RENAME plexanoui.conf COMPONENT desk)

# find_package(PlexaNoUI CONFIG): the imported targets PlexaNoUI::plexanoui
# and PlexaNoUI::plexanoui-c.
install(EXPORT PlexaNoUITargets NAMESPACE PlexaNoUI:: DESTINATION ${PLEXA_CMAKE_PACKAGE_DIR} COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/PlexaNoUIConfig.cmake.in
  ${PROJECT_BINARY_DIR}/PlexaNoUIConfig.cmake
  INSTALL_DESTINATION ${PLEXA_CMAKE_PACKAGE_DIR})
# The interface of the 15 exports changes only with the major version.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/PlexaNoUIConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/PlexaNoUIConfig.cmake ${PROJECT_BINARY_DIR}/PlexaNoUIConfigVersion.cmake
  DESTINATION ${PLEXA_CMAKE_PACKAGE_DIR} COMPONENT dev)

# pkg-config: the prefix is found from the file's own folder, so that the
# installation may be moved (a staging prefix, a package's root).
set(PLEXA_PKGCONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
file(RELATIVE_PATH PLEXA_PKGCONFIG_TO_PREFIX
  "${CMAKE_INSTALL_PREFIX}/${PLEXA_PKGCONFIG_DIR}" "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/$" "" PLEXA_PKGCONFIG_TO_PREFIX "${PLEXA_PKGCONFIG_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/plexanoui.pc.in ${PROJECT_BINARY_DIR}/plexanoui.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/plexanoui.pc DESTINATION ${PLEXA_PKGCONFIG_DIR} COMPONENT dev)
configure_file(${CMAKE_CURRENT_LIST_DIR}/plexanoui-c.pc.in ${PROJECT_BINARY_DIR}/plexanoui-c.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/plexanoui-c.pc DESTINATION ${PLEXA_PKGCONFIG_DIR} COMPONENT dev)
