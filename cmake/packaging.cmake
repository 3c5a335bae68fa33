# Installation and packages: `cpack` makes a relocatable bundle folder as .tar.gz (the form
# the self-update installs) and a Debian package. Both hold the program, the CLI and the
# spreadsheet reader program in bin/; libraries of our own would go to lib/, found through
# the RPATH set before the targets ("$ORIGIN/../lib") wherever the folder is moved. System libraries stay system libraries:
# the .deb declares them as dependencies, and the bundle expects them installed
# (scripts/install-deps, or the runtime packages the .deb lists).
include(GNUInstallDirs)

install(TARGETS vantrel vantrel-cli vantrel-xls-reader RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vantrel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The report fonts (with their licences), found by the report engine beside the program.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/fonts/liberation
                  ${PROJECT_SOURCE_DIR}/assets/fonts/templates
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vantrel/fonts)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vantrel)

set(CPACK_PACKAGE_NAME "Vantrel")
set(CPACK_PACKAGE_VENDOR "Vantrel")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Document, assess and plan the move of an Azure estate (desktop program and CLI)")
set(CPACK_PACKAGE_CONTACT "Vantrel maintainers <maintainers@vantrel.invalid>")
set(CPACK_PACKAGE_FILE_NAME "Vantrel-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_GENERATOR "TGZ;DEB")
set(CPACK_STRIP_FILES ON)
# The bundle is one top folder (the update installs exactly that shape).
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

set(CPACK_DEBIAN_PACKAGE_NAME "vantrel")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The keychain is reached over the Secret Service.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring")

# The .deb installs under /usr, the bundle is relative to its own folder.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/cpack_per_generator.cmake")

include(CPack)
