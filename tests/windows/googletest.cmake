# GoogleTest for a cross build: Debian's libgtest is built for Linux only, so the
# sources Debian ships (package googletest) are built here for the target.
set(KLADR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources built for cross builds")
if(NOT EXISTS ${KLADR_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${KLADR_GOOGLETEST_SOURCE} (Debian package googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Windows' own threads, not the pthreads emulation.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${KLADR_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
