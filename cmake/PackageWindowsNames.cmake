# Read by cpack per generator: the installer's name says what it is.
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_VOZ_FILE_NAME}-setup)
else()
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_VOZ_FILE_NAME})
endif()
