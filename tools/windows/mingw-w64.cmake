# Cross-building for 64-bit Windows with Debian's mingw-w64. The posix thread model, so
# that std::thread and std::mutex exist; its runtime is linked in statically by the build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TESSARA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSARA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSARA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSARA_MINGW}-windres)
# Libraries and headers come from the cross-built prefix, never from the build machine.
# The prefix comes from the environment at the first configure and is kept in the cache
# for the runs after it (and handed to CMake's own test projects).
if(DEFINED ENV{TESSARA_WINDOWS_PREFIX})
  set(TESSARA_WINDOWS_PREFIX $ENV{TESSARA_WINDOWS_PREFIX} CACHE PATH "The cross-built libraries")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESSARA_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH ${TESSARA_WINDOWS_PREFIX} /usr/${TESSARA_MINGW})
if(TESSARA_WINDOWS_PREFIX)
  list(APPEND CMAKE_PREFIX_PATH ${TESSARA_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
