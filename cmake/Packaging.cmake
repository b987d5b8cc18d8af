# The installable packages, made by CPack (scripts/package.sh):
#   Linux:   kladr-pack_<version>_amd64.deb (both programs, their manual pages, the menu
#            entry, the icons, the AppStream metadata, the copyright file and the
#            changelog; dependencies computed by dpkg-shlibdeps; lintian passes it)
#   Windows: kladr-pack-<version>-windows-x64.zip (the programs and README.txt at its top)
#            and kladr-pack-<version>-windows-x64-setup.exe, the same as an installer
#            (NSIS, cross-built with Debian's makensis): Program Files, a Start-menu
#            shortcut to the window, an uninstaller registered in "Apps & features",
#            silent with /S (and /D=folder)
# (after GNUInstallDirs, in the top CMakeLists.txt)

# Where the programs are installed: bin/ (below the prefix) on Linux, the top of the
# zip on Windows.
if(WIN32)
  set(KLADR_INSTALL_BINDIR .)
  # README.txt with the version filled in and Windows line ends.
  configure_file(${CMAKE_SOURCE_DIR}/cmake/packaging/windows-README.txt ${CMAKE_BINARY_DIR}/packaging/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION .)
else()
  set(KLADR_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  include(${CMAKE_CURRENT_LIST_DIR}/LinuxDocs.cmake)
endif()

set(CPACK_PACKAGE_NAME kladr-pack)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${KLADR_MAKER_SITE_NAME}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KLADR_MAKER_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "builds CMS address module update packages from KLADR 4.0 releases")
# Lines within Debian's 80 columns: dpkg shows them as they are.
set(CPACK_PACKAGE_DESCRIPTION
    "Takes one release of the Russian address classifier KLADR 4.0 (five dBase
tables), checks it, converts it into Windows-1251 CSV data files split by
region and writes one update package (.tar.gz) holding the CMS installation
wizard, the data and the run log.
kladr-pack-gui is the operator's window, kladr-pack the command for unattended
runs.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_PACKAGE_FILE_NAME "kladr-pack-${PROJECT_VERSION}-windows-x64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsInstaller.cmake)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # kladr-pack_<version>_<architecture>.deb
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KLADR_PACKAGE_MAINTAINER}")
  # Qt's own dialog texts in Russian; without them they stay English.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
endif()

include(CPack)
