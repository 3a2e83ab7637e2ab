# The LV2 plugin, written on the LV2 C API around the product library: the bundle
# vozareZOZA.lv2 in the build folder, with its description files generated from the
# parameter layout by a small tool after every build of the plugin.

if(NOT VOZ_BUILD_PLUGIN)
    return()
endif()

set(VOZ_LV2_URI "https://vozarezoza.org/plugins/vozareZOZA")
# The same effect with two sidechain inputs: a plugin of its own, so that hosts which connect
# every audio input of a plugin from a file's channels (lv2file, lv2apply) keep the first.
set(VOZ_LV2_SIDECHAIN_URI "${VOZ_LV2_URI}-sidechain")
# A folder of its own, so that it can be put on LV2_PATH as it is.
set(VOZ_LV2_BUNDLE ${CMAKE_BINARY_DIR}/lv2/vozareZOZA.lv2)

add_library(vozarezoza_lv2_common STATIC
    lv2/HostDrivenMessageLoop.cpp
    lv2/Lv2HostOptions.cpp
    lv2/Lv2Plugin.cpp
    lv2/Lv2PortLayout.cpp
    lv2/Lv2Transport.cpp
    lv2/Lv2Turtle.cpp
    lv2/Lv2Ui.cpp
    lv2/PluginMessageThread.cpp)
target_link_libraries(vozarezoza_lv2_common PUBLIC vozarezoza_core)
target_compile_definitions(vozarezoza_lv2_common PUBLIC VOZ_LV2_URI="${VOZ_LV2_URI}" VOZ_LV2_SIDECHAIN_URI="${VOZ_LV2_SIDECHAIN_URI}")
voz_set_warnings(vozarezoza_lv2_common)
set_target_properties(vozarezoza_lv2_common PROPERTIES
    VISIBILITY_INLINES_HIDDEN TRUE
    CXX_VISIBILITY_PRESET hidden)

add_library(vozareZOZA_LV2 MODULE lv2/Lv2Entry.cpp)
target_link_libraries(vozareZOZA_LV2 PRIVATE vozarezoza_lv2_common)
voz_set_warnings(vozareZOZA_LV2)
voz_plugin_link_options(vozareZOZA_LV2)
set_target_properties(vozareZOZA_LV2 PROPERTIES
    OUTPUT_NAME vozareZOZA
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${VOZ_LV2_BUNDLE}
    VISIBILITY_INLINES_HIDDEN TRUE
    CXX_VISIBILITY_PRESET hidden)
# Every symbol the plugin needs is inside it; a missing one fails the link, not the host.
if(NOT VOZ_SANITIZER)
    target_link_options(vozareZOZA_LV2 PRIVATE -Wl,--no-undefined)
endif()

add_executable(vozarezoza-lv2-turtle lv2/GenerateTurtle.cpp)
target_link_libraries(vozarezoza-lv2-turtle PRIVATE vozarezoza_lv2_common)
voz_set_warnings(vozarezoza-lv2-turtle)

add_custom_command(TARGET vozareZOZA_LV2 POST_BUILD
    COMMAND vozarezoza-lv2-turtle ${VOZ_LV2_BUNDLE} $<TARGET_FILE_NAME:vozareZOZA_LV2>
    COMMENT "Writing the LV2 description files")
add_dependencies(vozareZOZA_LV2 vozarezoza-lv2-turtle)

# The plugin driven through its entry points as a host drives it.
voz_add_test(lv2_tests SOURCES tests/lv2/Lv2PluginTest.cpp lv2/Lv2Entry.cpp LABELS "lv2;tsan")
target_link_libraries(lv2_tests PRIVATE vozarezoza_lv2_common)
# Port values are checked against the parameter table the renderer prints.
if(TARGET vozarezoza-render)
    add_dependencies(lv2_tests vozarezoza-render)
    target_compile_definitions(lv2_tests PRIVATE VOZ_RENDER_BINARY="${VOZ_RENDER_COMMAND}")
endif()

# The editor embedded as a host embeds it; needs an X display, so it runs under Xvfb.
if(VOZ_XVFB_RUN)
    add_executable(lv2_ui_tests tests/lv2/Lv2UiTest.cpp tests/support/DesktopAtoms.cpp lv2/Lv2Entry.cpp)
    find_package(X11 REQUIRED)
    target_link_libraries(lv2_ui_tests PRIVATE vozarezoza_test_support vozarezoza_lv2_common X11::X11 X11::Xtst)
    voz_set_warnings(lv2_ui_tests)
    add_test(NAME lv2_ui_tests COMMAND ${VOZ_XVFB_RUN} -a -s "${VOZ_XVFB_SCREEN}" $<TARGET_FILE:lv2_ui_tests>)
    # Two xvfb-run -a started in the same instant can pick the same display: one X test at a time.
    set_tests_properties(lv2_ui_tests PROPERTIES LABELS "lv2;editor" RESOURCE_LOCK x-display)
endif()
