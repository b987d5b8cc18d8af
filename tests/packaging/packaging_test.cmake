# The Debian package (scripts/package.sh), unpacked and run: registered where the
# window is built and the Debian packaging tools are installed.
find_program(KLADR_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(KLADR_DPKG_DEB dpkg-deb)
if(TARGET kladr-pack AND TARGET kladr-pack-gui AND KLADR_DPKG_SHLIBDEPS AND KLADR_DPKG_DEB)
  add_test(NAME deb_package
           COMMAND ${CMAKE_SOURCE_DIR}/tests/packaging/deb_package_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  # cpack builds and installs from the build folder: one package run at a time.
  set_tests_properties(deb_package PROPERTIES TIMEOUT 600 LABELS packaging RESOURCE_LOCK linux_packaging)
else()
  if(KLADR_BUILD_GUI)
    kladr_test_tool_missing("kladr-pack-gui or dpkg-shlibdeps missing: the Debian package is not tested")
  endif()
endif()

# The Windows installer (scripts/package.sh with the cross build, installed and
# uninstalled under Wine): where Wine, MinGW-w64 and makensis are installed. It
# cross-builds into the same folder as the Windows tests: one at a time.
find_program(KLADR_MAKENSIS makensis)
find_program(KLADR_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(EXISTS /usr/lib/wine/wine64 AND KLADR_MINGW_CXX AND KLADR_MAKENSIS AND TARGET kladr-pack AND
   TARGET kladr-pack-gui AND KLADR_DPKG_SHLIBDEPS AND KLADR_DPKG_DEB)
  add_test(NAME windows_installer
           COMMAND ${CMAKE_SOURCE_DIR}/tests/packaging/windows_installer_test.sh
                   ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/windows ${PROJECT_VERSION})
  set_tests_properties(windows_installer PROPERTIES TIMEOUT 2400 SKIP_RETURN_CODE 77
                       LABELS "windows;packaging" RESOURCE_LOCK "windows_build;linux_packaging")
else()
  if(KLADR_BUILD_GUI)
    kladr_test_tool_missing("Wine, MinGW-w64 or makensis missing: the Windows installer is not tested")
  endif()
endif()
