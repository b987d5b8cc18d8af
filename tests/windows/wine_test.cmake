# The Windows build tested under Wine (scripts/windows/test.sh), registered where
# Wine and MinGW-w64 are installed. Its first run cross-builds into <build>/windows,
# later runs only rebuild what changed.
find_program(KLADR_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(KLADR_XVFB_RUN xvfb-run)
if(EXISTS /usr/lib/wine/wine64 AND KLADR_MINGW_CXX AND TARGET kladr-pack)
  add_test(NAME windows_wine
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/windows/test.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/windows)
  set_tests_properties(windows_wine PROPERTIES TIMEOUT 2400 SKIP_RETURN_CODE 77 LABELS windows
                       RESOURCE_LOCK windows_build)
  if(KLADR_XVFB_RUN)
    # kladr-pack-gui.exe driven from the keyboard under Wine on a virtual X display.
    add_test(NAME windows_window
             COMMAND ${CMAKE_SOURCE_DIR}/scripts/windows/window_test.sh ${CMAKE_BINARY_DIR}/windows)
    # Both cross-build into the same folder: one at a time.
    set_tests_properties(windows_window PROPERTIES TIMEOUT 2400 SKIP_RETURN_CODE 77 LABELS windows
                         RESOURCE_LOCK windows_build)
  else()
    kladr_test_tool_missing("xvfb-run not found: the Windows window is not tested")
  endif()
else()
  kladr_test_tool_missing("Wine or MinGW-w64 not found: the Windows build is not tested")
endif()
