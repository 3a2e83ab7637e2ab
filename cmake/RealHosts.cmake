# Real hosts and tools running the built LV2 plugin and standalone app (ctest label
# "hosts"): lv2_validate, lv2file, lv2apply, jalv and the app on a JACK server without
# hardware. The VST3 meets its host checks in the plugin validator.

if(NOT VOZ_BUILD_PLUGIN OR NOT TARGET vozarezoza-render)
    return()
endif()

voz_add_test(real_hosts_test SOURCES tests/hosts/RealHostsTest.cpp LABELS hosts)
# Alone: its JACK clients run in real time on the dummy driver, where a machine busy with
# other tests would drop blocks; and its app starts xvfb-run -a, which races with others.
set_tests_properties(real_hosts_test PROPERTIES RUN_SERIAL TRUE RESOURCE_LOCK x-display)
add_dependencies(real_hosts_test vozareZOZA_LV2 vozareZOZA_Standalone vozarezoza-render)
# The ports' symbols, as the plugin names them.
target_link_libraries(real_hosts_test PRIVATE vozarezoza_lv2_common)
target_compile_definitions(real_hosts_test PRIVATE
    VOZ_RENDER_BINARY="${VOZ_RENDER_COMMAND}"
    VOZ_STANDALONE_BINARY="$<TARGET_FILE:vozareZOZA_Standalone>"
    VOZ_LV2_BUNDLE="${VOZ_LV2_BUNDLE}"
    VOZ_LV2_URI="${VOZ_LV2_URI}"
    VOZ_LV2_SIDECHAIN_URI="${VOZ_LV2_SIDECHAIN_URI}"
    VOZ_JACK_RECORD="${PROJECT_SOURCE_DIR}/scripts/jack-record.sh")

if(TARGET plugin_validator)
    set_property(TEST plugin_validator APPEND PROPERTY LABELS hosts)
endif()

# Ardour's headless sessions with the LV2 and the VST3: the plugins listed, their controls as
# Ardour shows them, a factory program from Ardour's preset list, a session saved and
# reopened (scripts/hosts/ardour.sh without its export, which is Ardour's own and fails at
# random). Each Ardour run has a limit of its own that names it; this one is above their sum.
add_test(NAME ardour_sessions COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/hosts/ardour.sh --no-export ${CMAKE_BINARY_DIR})
set_tests_properties(ardour_sessions PROPERTIES LABELS hosts RUN_SERIAL TRUE TIMEOUT 400)
