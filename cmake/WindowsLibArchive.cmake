# libarchive for the Windows cross-build: the static libraries that
# scripts/windows/libarchive.sh builds from Debian's sources into
# KLADR_WINDOWS_LIBARCHIVE (with liblzma, bzip2 and MinGW's zlib), as the
# target LibArchive::LibArchive that a Linux build gets from find_package.
set(KLADR_WINDOWS_LIBARCHIVE "" CACHE PATH "Prefix of libarchive built for MinGW (scripts/windows/libarchive.sh)")
if(CMAKE_CROSSCOMPILING AND WIN32 AND KLADR_WINDOWS_LIBARCHIVE)
  if(NOT EXISTS "${KLADR_WINDOWS_LIBARCHIVE}/lib/libarchive.a")
    message(FATAL_ERROR "no libarchive.a in ${KLADR_WINDOWS_LIBARCHIVE}: run scripts/windows/libarchive.sh")
  endif()
  add_library(LibArchive::LibArchive INTERFACE IMPORTED GLOBAL)
  target_include_directories(LibArchive::LibArchive INTERFACE "${KLADR_WINDOWS_LIBARCHIVE}/include")
  # Declarations for the static library, not the DLL's imports.
  target_compile_definitions(LibArchive::LibArchive INTERFACE LIBARCHIVE_STATIC)
  target_link_libraries(LibArchive::LibArchive INTERFACE
    "${KLADR_WINDOWS_LIBARCHIVE}/lib/libarchive.a" "${KLADR_WINDOWS_LIBARCHIVE}/lib/liblzma.a"
    "${KLADR_WINDOWS_LIBARCHIVE}/lib/libbz2.a" "${ZLIB_LIBRARY}")
  set(LibArchive_FOUND TRUE)
endif()
