# The Debian packages: "kalvet" (the station) and "kalvet-bench" (the
# engineering bench, not needed on a station), built by CPack from the
# binaries of this build tree (scripts/package). Versions are the project's
# four numbers, the same the program shows in "О программе".

set(KALVET_PACKAGE_MAINTAINER_EMAIL "kalvet@example.com"
    CACHE STRING "Maintainer address written into the Debian packages")

# cpack installs what is built; it must not start a build of its own (the
# package test runs it inside the test suite).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

add_subdirectory(packaging)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalvet)
set(CPACK_PACKAGE_VENDOR "Kalvet developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kalvet developers <${KALVET_PACKAGE_MAINTAINER_EMAIL}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL kalvet kalvet-bench)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
# Dependencies come from the binaries (dpkg-shlibdeps), never by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

set(CPACK_DEBIAN_KALVET_PACKAGE_NAME kalvet)
set(CPACK_DEBIAN_KALVET_PACKAGE_SECTION electronics)
# Not a library the binary links, so shlibdeps cannot see it: the labels'
# "Arial" resolves to a metric-compatible face only with these fonts.
set(CPACK_DEBIAN_KALVET_PACKAGE_RECOMMENDS "fonts-liberation")
# Qt's own dialogs (file, print, colour, font) speak Russian only with Qt's
# translations; data, not a library, so declared here (merged with shlibdeps).
set(CPACK_DEBIAN_KALVET_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_COMPONENT_KALVET_DESCRIPTION
    "Production-line test station for the BUS street-light controller\n\
Drives the BUS test unit over a serial line, runs the thirteen-step test,\n\
archives the verdicts and prints the labels. The data folder /var/lib/Kalvet\n\
is shared by the operators of the group kalvet.")
set(CPACK_DEBIAN_KALVET_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/postrm)

set(CPACK_DEBIAN_KALVET-BENCH_PACKAGE_NAME kalvet-bench)
set(CPACK_DEBIAN_KALVET-BENCH_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_KALVET-BENCH_DESCRIPTION
    "Simulated test unit and BUS device for the Kalvet test station\n\
An engineering tool: the test unit and the device on a pseudo-terminal,\n\
the production servers over HTTP and the network server's uplinks over\n\
MQTT. Not needed on a station.")

include(CPack)
