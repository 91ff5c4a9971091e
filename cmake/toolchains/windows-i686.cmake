# The Windows i686 DLL, cross-built with mingw-w64 (POSIX threads). The C and
# C++ runtimes are linked in statically, so that the DLL needs nothing beside
# it but the system's own libraries and, at run time, fbclient.dll.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# A 64-bit time_t (the C runtime's 32-bit one ends in January 2038), Windows 7
# as the oldest system.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -D__MINGW_USE_VC2005_COMPAT -D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -D__MINGW_USE_VC2005_COMPAT -D_FILE_OFFSET_BITS=64")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
set(PLEXA_WITH_POSTGRES OFF CACHE BOOL "Build the PostgreSQL dialect")
