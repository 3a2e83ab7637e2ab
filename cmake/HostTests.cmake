# The built VST3 and LV2 bundles, loaded by the framework's own plugin hosting in a console
# test. Hosting needs the framework compiled with other settings, so it gets a library of its
# own; the test links nothing of the product and sees only the bundles.

if(NOT VOZ_BUILD_PLUGIN OR VOZ_SANITIZER)
    return()
endif()

voz_add_juce_library(vozarezoza_host_juce
    MODULES
        juce::juce_audio_processors
        juce::juce_audio_formats
    DEFINITIONS
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0)

add_executable(plugin_host_test tests/host/PluginHostTest.cpp)
target_link_libraries(plugin_host_test PRIVATE vozarezoza_host_juce GTest::gtest)
voz_set_warnings(plugin_host_test)
add_dependencies(plugin_host_test vozareZOZA_VST3 vozareZOZA_LV2)
target_compile_definitions(plugin_host_test PRIVATE
    VOZ_VST3_BINARY="$<TARGET_FILE:vozareZOZA_VST3>"
    VOZ_LV2_BINARY="$<TARGET_FILE:vozareZOZA_LV2>"
    VOZ_LV2_URI="https://vozarezoza.org/plugins/vozareZOZA")
add_test(NAME plugin_host_test COMMAND plugin_host_test)
set_tests_properties(plugin_host_test PROPERTIES LABELS host)
