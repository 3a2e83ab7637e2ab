# The Windows edition, cross-built with MinGW-w64 (cmake/mingw-w64.cmake, scripts/build-windows.sh):
# the app, the VST3 and the renderer from the same product library, the checks that run under
# Wine (scripts/test-windows.sh), and the installer and the portable archive.

# The math functions that shape the sound, compiled from the GNU C library's sources so that
# the results equal the Linux build's to the bit (cmake/WindowsMath). Linked whole into every
# program and plugin, ahead of MinGW's and Windows' own versions.
add_library(vozarezoza_libm STATIC IMPORTED)
set_target_properties(vozarezoza_libm PROPERTIES IMPORTED_LOCATION ${VOZ_WINDOWS_DEPS}/lib/libvozarezoza_libm.a)
target_link_libraries(vozarezoza_juce PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,vozarezoza_libm>")

# The same fingerprint of those functions as the Linux build prints.
add_executable(math_fingerprint tests/windows/MathFingerprint.cpp)
target_link_libraries(math_fingerprint PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,vozarezoza_libm>")
target_compile_definitions(math_fingerprint PRIVATE __CRT__NO_INLINE)
voz_set_warnings(math_fingerprint)

# What the installer and the archive hold: the app and the renderer at the top, the VST3
# bundle in VST3/ (the installer moves it to where hosts look), the licence.
install(TARGETS vozareZOZA_Standalone vozarezoza-render RUNTIME DESTINATION .)
install(TARGETS vozareZOZA_VST3 LIBRARY DESTINATION VST3/vozareZOZA.vst3/Contents/x86_64-win)
install(FILES LICENSE DESTINATION .)

# The manual as the Linux build made it (scripts/build-manual.sh), in manual/, with a
# Start-menu entry of its own (cmake/PackageWindows.cmake).
set(VOZ_MANUAL_DIR ${PROJECT_SOURCE_DIR}/build/manual CACHE PATH "The built manual the packages carry")
install(DIRECTORY ${VOZ_MANUAL_DIR}/ DESTINATION manual OPTIONAL)

# The plugin validator, cross-built, on the Windows VST3 (run under Wine): GoogleTest from
# the sources Debian ships with it, the framework's hosting in a library of its own.
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
add_subdirectory(${PROJECT_SOURCE_DIR}/cmake/HostFramework ${CMAKE_BINARY_DIR}/host-framework)

add_executable(plugin_validator tests/host/PluginValidatorTest.cpp tests/support/DesktopAtomsWindows.cpp)
target_link_libraries(plugin_validator PRIVATE vozarezoza_host_juce GTest::gtest)
target_include_directories(plugin_validator PRIVATE ${PROJECT_SOURCE_DIR}/tests)
voz_set_warnings(plugin_validator)
add_dependencies(plugin_validator vozareZOZA_VST3 vozarezoza-render)
target_compile_definitions(plugin_validator PRIVATE
    VOZ_RENDER_BINARY="$<TARGET_FILE:vozarezoza-render>"
    VOZ_VST3_BINARY="$<TARGET_FILE:vozareZOZA_VST3>")
