# Packages from the install rules, run in the build folder. Linux: `cpack -G DEB` gives the
# Debian package (prefix /usr), `cpack -G TGZ` the portable archive with its install scripts.
# Windows: cmake/PackageWindows.cmake.

set(CPACK_PACKAGE_NAME vozarezoza)
set(CPACK_PACKAGE_VENDOR "The vozareZOZA developers")
set(CPACK_PACKAGE_CONTACT "The vozareZOZA developers <dev@vozarezoza.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://vozarezoza.org")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bit crusher audio effect: standalone, VST3 and LV2 plugins")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(WIN32)
    include(cmake/PackageWindows.cmake)
    return()
endif()

set(CPACK_PACKAGE_DESCRIPTION
"vozareZOZA reduces the bit depth of sound and holds samples, runs a resonant
low-pass, high-pass or band-pass filter before or after that, and moves bit
depth, hold length and cutoff with three LFOs that run free or follow the
host's tempo, with an equal-power dry/wet mix and input and output gain.

This package contains the standalone application (JACK or ALSA), the VST3 and
LV2 plugins, the command-line renderer vozarezoza-render and 21 factory
presets.")

# Debian: dependencies computed by dpkg-shlibdeps from the binaries.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS jackd2)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vozarezoza.org")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# A cross-build's package is for the processor it was built for, not this machine's (the
# packaging runs with DEB_HOST_ARCH set, so that dpkg-shlibdeps reads that processor's
# libraries: scripts/build-arm64.sh).
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()

# The archive: one folder named after it, the same tree plus the portable component.
set(CPACK_ARCHIVE_FILE_NAME vozarezoza-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_PACKAGE_FILE_NAME vozarezoza-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})

# Which install components each generator takes (read when cpack runs).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageComponents.cmake)
set(CPACK_VOZ_BINARY_DIR ${CMAKE_BINARY_DIR})

set(CPACK_GENERATOR DEB TGZ)
include(CPack)
