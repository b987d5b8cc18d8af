# The Windows build tested under Wine (scripts/windows/test.sh), registered where
# Wine and MinGW-w64 are installed. Its first run cross-builds into <build>/windows,
# later runs only rebuild what changed.
find_program(KLADR_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(EXISTS /usr/lib/wine/wine64 AND KLADR_MINGW_CXX AND TARGET kladr-pack)
  add_test(NAME windows_wine
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/windows/test.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/windows)
  set_tests_properties(windows_wine PROPERTIES TIMEOUT 2400 SKIP_RETURN_CODE 77 LABELS windows)
else()
  message(STATUS "Wine or MinGW-w64 not found: the Windows build is not tested")
endif()
