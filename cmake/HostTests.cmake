# The built VST3 and LV2 bundles, loaded by the framework's own plugin hosting in a console
# test. Hosting needs the framework compiled with other settings, so it gets a library of its
# own; the test links nothing of the product and sees only the bundles.

if(NOT VOZ_BUILD_PLUGIN)
    return()
endif()

add_subdirectory(${PROJECT_SOURCE_DIR}/cmake/HostFramework ${CMAKE_BINARY_DIR}/host-framework)

function(voz_add_host_test name source)
    add_executable(${name} ${source} tests/support/DesktopAtoms.cpp)
    find_package(X11 REQUIRED)
    target_link_libraries(${name} PRIVATE vozarezoza_host_juce GTest::gtest X11::X11 X11::Xtst)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    voz_set_warnings(${name})
    add_dependencies(${name} vozareZOZA_VST3 vozareZOZA_LV2 vozarezoza-render)
    target_compile_definitions(${name} PRIVATE
        VOZ_RENDER_BINARY="${VOZ_RENDER_COMMAND}"
        VOZ_VST3_BINARY="$<TARGET_FILE:vozareZOZA_VST3>"
        VOZ_LV2_BINARY="$<TARGET_FILE:vozareZOZA_LV2>"
        VOZ_LV2_URI="https://vozarezoza.org/plugins/vozareZOZA")
    # XVFB as a third argument: the test needs a display, and runs under Xvfb, one at a time.
    if(ARGV2 STREQUAL "XVFB")
        add_test(NAME ${name} COMMAND ${VOZ_XVFB_RUN} -a -s "${VOZ_XVFB_SCREEN}" $<TARGET_FILE:${name}>)
        set_tests_properties(${name} PROPERTIES LABELS "host;editor" RESOURCE_LOCK x-display)
    else()
        # Without a display of its own it runs without any: a developer's desktop (its size,
        # its window manager) must not change the answer. What needs a display runs under
        # Xvfb with a screen of its own.
        add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY $<TARGET_FILE:${name}>)
        set_tests_properties(${name} PROPERTIES LABELS host)
    endif()
endfunction()

voz_add_host_test(plugin_host_test tests/host/PluginHostTest.cpp)

# What strict plugin validators check, on both bundles.
voz_add_host_test(plugin_validator tests/host/PluginValidatorTest.cpp)

# A VST3 host of its own on the SDK's interfaces, whose component handler records every call
# back from the plugin and whether it came from inside the host's own call into it; with the
# editor shown too, which needs a display.
if(VOZ_XVFB_RUN)
    voz_add_host_test(vst3_callback_test tests/host/Vst3CallbackTest.cpp XVFB)
    target_include_directories(vst3_callback_test SYSTEM PRIVATE ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK)
    target_link_libraries(vst3_callback_test PRIVATE GTest::gtest_main ${CMAKE_DL_LIBS})
endif()

# The LV2 editor embedded by the framework's hosting needs a display.
if(VOZ_XVFB_RUN)
    add_test(NAME plugin_validator_lv2_editor
             COMMAND ${VOZ_XVFB_RUN} -a -s "${VOZ_XVFB_SCREEN}" $<TARGET_FILE:plugin_validator> --gtest_filter=*EditorOpensAndCloses*:*EditorControlsMoveTheHost*:*TheEditorKeepsAListedSize*)
    set_tests_properties(plugin_validator_lv2_editor PROPERTIES LABELS "host;hosts;editor" RESOURCE_LOCK x-display)
endif()

# Counting allocations replaces the allocator, which the address sanitizer replaces too.
if(NOT VOZ_SANITIZER)
    voz_add_host_test(plugin_allocation_test tests/host/PluginAllocationTest.cpp)
    # Exported, so that the plugin's calls to the allocator reach the counting functions.
    set_target_properties(plugin_allocation_test PROPERTIES ENABLE_EXPORTS ON)

    # The same counting, and of lock acquisitions, while a host automates the plugin with its
    # editor on a display (under Xvfb).
    if(VOZ_XVFB_RUN)
        voz_add_host_test(audio_thread_test tests/host/AudioThreadTest.cpp XVFB)
        set_target_properties(audio_thread_test PROPERTIES ENABLE_EXPORTS ON)
    endif()
endif()

# Under ThreadSanitizer: the checks where the message thread and an audio thread meet.
if(VOZ_SANITIZER STREQUAL "thread")
    add_test(NAME plugin_validator_threads
             COMMAND plugin_validator --gtest_filter=*ParametersChangeFromTheMessageThread*:*EditorOpensAndCloses*)
    set_tests_properties(plugin_validator_threads PROPERTIES LABELS "host;tsan")
endif()
