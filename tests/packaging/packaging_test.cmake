# The Debian package (scripts/package.sh), unpacked and run: registered where the
# window is built and the Debian packaging tools are installed.
find_program(KLADR_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(KLADR_DPKG_DEB dpkg-deb)
if(TARGET kladr-pack AND TARGET kladr-pack-gui AND KLADR_DPKG_SHLIBDEPS AND KLADR_DPKG_DEB)
  add_test(NAME deb_package
           COMMAND ${CMAKE_SOURCE_DIR}/tests/packaging/deb_package_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(deb_package PROPERTIES TIMEOUT 600 LABELS packaging)
else()
  message(STATUS "kladr-pack-gui or dpkg-shlibdeps missing: the Debian package is not tested")
endif()
