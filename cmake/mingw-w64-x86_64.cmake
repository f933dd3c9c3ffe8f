# Cross-builds for 64-bit Windows with Debian's mingw-w64, in its POSIX-threads flavour (the one
# whose C++ library has std::thread). Libraries and headers are taken only from the mingw-w64
# sysroot, never from the build machine's /usr/include; programs are run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(WAYLOAD_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${WAYLOAD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WAYLOAD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${WAYLOAD_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${WAYLOAD_MINGW_TRIPLE})
# Packages built for the target elsewhere (GoogleTest, see tools/build-windows.sh).
if(DEFINED ENV{WAYLOAD_WINDOWS_PREFIX})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{WAYLOAD_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs, and GoogleTest's discovery of their cases, run under wine.
find_program(WAYLOAD_WINE wine)
if(WAYLOAD_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WAYLOAD_WINE})
endif()
