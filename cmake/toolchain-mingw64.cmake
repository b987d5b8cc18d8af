# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads variant,
# so that std::thread and std::mutex exist) and zlib for MinGW.
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
# The programs are linked statically: kladr-pack.exe needs no DLL beyond Windows' own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KLADR_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KLADR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KLADR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KLADR_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KLADR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib's static archive, not its import library.
set(ZLIB_USE_STATIC_LIBS ON)
set(ZLIB_LIBRARY /usr/${KLADR_MINGW_TRIPLET}/lib/libz.a CACHE FILEPATH "zlib for MinGW (static)")
set(ZLIB_INCLUDE_DIR /usr/${KLADR_MINGW_TRIPLET}/include CACHE PATH "zlib headers for MinGW")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Wine runs the built programs where a test or a build step needs them.
find_program(KLADR_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(KLADR_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KLADR_WINE64})
endif()
