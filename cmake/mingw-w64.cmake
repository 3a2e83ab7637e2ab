# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads flavour, which
# the framework's std::thread and std::mutex use). VOZ_WINDOWS_DEPS names the folder where
# scripts/build-windows.sh installs the libraries it cross-builds from Debian's sources.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(voz_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${voz_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${voz_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${voz_mingw}-windres)

set(VOZ_WINDOWS_DEPS "" CACHE PATH "Prefix of the cross-built libraries")
# Test projects read this file too, in the same process: they must set the same environment.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VOZ_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${voz_mingw} ${VOZ_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the Windows libraries, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${VOZ_WINDOWS_DEPS}/lib/pkgconfig:/usr/${voz_mingw}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ENV{PKG_CONFIG_PATH} "")
# The libraries are static: each one's own dependencies must follow it on the link line.
set(PKG_CONFIG_ARGN --static CACHE STRING "Arguments for pkg-config")

# The C and C++ runtimes and the threads library go into each binary, so that it needs
# nothing but Windows' own libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
