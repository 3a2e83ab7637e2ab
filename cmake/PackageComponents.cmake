# Read by cpack per generator: the Debian package takes the main component only (a Debian
# system has the licence text in /usr/share/common-licenses and installs with apt), the
# archive both (the licence and its install scripts at its top).
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_VOZ_BINARY_DIR};vozareZOZA;main;/")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
else()
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_VOZ_BINARY_DIR};vozareZOZA;ALL;/")
    set(CPACK_PACKAGING_INSTALL_PREFIX /)
endif()
