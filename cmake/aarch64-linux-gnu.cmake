# Cross-compiling for 64-bit ARM Linux (Raspberry Pi OS 64-bit, Debian and Ubuntu arm64) with
# Debian's aarch64 cross-compiler, against the :arm64 libraries that multiarch installs
# (scripts/build-arm64.sh). Programs the build runs itself (the LV2 description generator,
# the tests) run under qemu-aarch64.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(voz_triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${voz_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${voz_triplet}-g++)

# The same samples as on x86-64, to the bit: the compiler must not fuse a multiply and an add
# into one instruction (one rounding instead of two), which it does by default for AArch64.
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")

set(CMAKE_FIND_ROOT_PATH /usr/${voz_triplet})
set(CMAKE_LIBRARY_ARCHITECTURE ${voz_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config sees only the arm64 libraries, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${voz_triplet}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The arm64 C library and loader come with multiarch (/lib/ld-linux-aarch64.so.1).
find_program(VOZ_QEMU_AARCH64 qemu-aarch64)
if(VOZ_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VOZ_QEMU_AARCH64})
endif()
