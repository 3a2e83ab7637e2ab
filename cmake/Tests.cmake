# Unit and integration tests (GoogleTest, run through ctest).

enable_testing()
find_package(GTest REQUIRED)

add_library(vozarezoza_test_support STATIC tests/support/TestMain.cpp tests/support/TestSignals.cpp tests/support/FrequencyLevels.cpp)
target_link_libraries(vozarezoza_test_support PUBLIC vozarezoza_core GTest::gtest)
target_include_directories(vozarezoza_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
# Fixtures kept in the source tree (states saved by earlier versions, say).
target_compile_definitions(vozarezoza_test_support PUBLIC VOZ_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}/tests")

# The generator of dsp/BandLimitedStepTable.cpp (see that file); a test checks the table.
add_executable(vozarezoza-step-table tools/GenerateStepTable.cpp)
target_link_libraries(vozarezoza-step-table PRIVATE vozarezoza_core)
voz_set_warnings(vozarezoza-step-table)

function(voz_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE vozarezoza_test_support)
    voz_set_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

voz_add_test(engine_tests
    SOURCES
        tests/engine/StateBlobTest.cpp
        tests/engine/ParameterLayoutTest.cpp
        tests/engine/CrushTest.cpp
        tests/engine/ConverterTest.cpp
        tests/engine/FilterTest.cpp
        tests/engine/OscillatorTest.cpp
        tests/engine/ModulationTest.cpp
        tests/engine/ProcessorSignalTest.cpp
        tests/engine/HostileInputTest.cpp
        tests/engine/StateXmlReaderTest.cpp
        tests/engine/FastPathTest.cpp
        tests/engine/FactoryPresetTest.cpp
        tests/engine/LocaleTest.cpp
        tests/engine/FollowerTest.cpp
        tests/engine/DepthAntialiasTest.cpp
        tests/engine/WidthTest.cpp)

# The folders include downwards only (scripts/check-floors.sh).
add_test(NAME include_floors COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-floors.sh)

# Counts heap allocations made on the audio path: its own executable, since it replaces
# the global operator new.
voz_add_test(realtime_allocation_test SOURCES tests/realtime/AllocationTest.cpp LABELS realtime)

# Parameters changed from other threads while blocks run; meant for a ThreadSanitizer build.
voz_add_test(concurrency_test SOURCES tests/realtime/ConcurrencyTest.cpp LABELS "realtime;tsan")

# The command-line tool, run as a program on generated files.
if(TARGET vozarezoza-render)
    voz_add_test(render_cli_test SOURCES tests/cli/RenderCliTest.cpp tests/cli/ParameterBoundsTest.cpp tests/cli/SidechainCliTest.cpp LABELS cli)
    # Renders whose output hashes were recorded before any speed or safety work.
    voz_add_test(render_hash_test SOURCES tests/cli/RenderHashTest.cpp LABELS cli)
    foreach(name render_cli_test render_hash_test)
        add_dependencies(${name} vozarezoza-render)
        target_compile_definitions(${name} PRIVATE VOZ_RENDER_BINARY="${VOZ_RENDER_COMMAND}")
    endforeach()
    # Puts the renderer, which sets no locale of its own, into a German one for a test.
    add_library(vozarezoza_comma_locale MODULE tests/support/CommaLocalePreload.cpp)
    add_dependencies(render_cli_test vozarezoza_comma_locale)
    target_compile_definitions(render_cli_test PRIVATE VOZ_COMMA_LOCALE_PRELOAD="$<TARGET_FILE:vozarezoza_comma_locale>")
endif()

# The application's source player and export; the export against the renderer's own files.
if(TARGET vozarezoza-render)
    voz_add_test(app_tests SOURCES tests/app/AppSourceTest.cpp tests/app/AppExportTest.cpp LABELS "app;tsan")
    add_dependencies(app_tests vozarezoza-render)
    target_compile_definitions(app_tests PRIVATE VOZ_RENDER_BINARY="${VOZ_RENDER_COMMAND}")
endif()

# The editor, built and painted off screen.
voz_add_test(editor_tests SOURCES tests/editor/EditorTest.cpp tests/editor/AnalyserTest.cpp tests/editor/PresetUndoTest.cpp
                            tests/editor/EditorUsabilityTest.cpp tests/editor/EditorScaleTest.cpp LABELS editor)
# Typed values are checked against the parameter table the renderer prints.
if(TARGET vozarezoza-render)
    add_dependencies(editor_tests vozarezoza-render)
    target_compile_definitions(editor_tests PRIVATE VOZ_RENDER_BINARY="${VOZ_RENDER_COMMAND}")
endif()

# The editor in a window on a display, under Xvfb.
if(VOZ_XVFB_RUN)
    add_executable(editor_window_tests tests/editor/EditorWindowTest.cpp tests/support/DesktopAtoms.cpp)
    find_package(X11 REQUIRED)
    target_link_libraries(editor_window_tests PRIVATE vozarezoza_test_support X11::X11 X11::Xtst)
    voz_set_warnings(editor_window_tests)
    add_test(NAME editor_window_tests COMMAND ${VOZ_XVFB_RUN} -a -s "${VOZ_XVFB_SCREEN}" $<TARGET_FILE:editor_window_tests>)
    # Two xvfb-run -a started in the same instant can pick the same display: one X test at a time.
    set_tests_properties(editor_window_tests PROPERTIES LABELS editor RESOURCE_LOCK x-display)
endif()

# The application's window on screens of common laptop sizes, each a virtual X server of its
# own (tests/editor/app-on-screens.sh).
if(VOZ_XVFB_RUN AND TARGET vozareZOZA_Standalone AND TARGET vozarezoza-render)
    add_test(NAME app_on_screens
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/editor/app-on-screens.sh
                     $<TARGET_FILE:vozareZOZA_Standalone> $<TARGET_FILE:vozarezoza-render>)
    set_tests_properties(app_on_screens PROPERTIES LABELS editor)
endif()

# Creating and deleting the editor many times must leak nothing: the same test under valgrind.
find_program(VOZ_VALGRIND valgrind)
if(VOZ_VALGRIND AND NOT VOZ_SANITIZER)
    add_test(NAME editor_memcheck
             COMMAND ${VOZ_VALGRIND} --leak-check=full --errors-for-leak-kinds=definite --error-exitcode=9
                     $<TARGET_FILE:editor_tests> --gtest_filter=Editor.CreatingAndDeleting*)
    set_tests_properties(editor_memcheck PROPERTIES LABELS "editor;memcheck")
endif()

# A fingerprint of the C library's math functions, compared with the Windows build's
# (scripts/test-windows.sh); a tool, not a test of its own.
add_executable(math_fingerprint tests/windows/MathFingerprint.cpp)
voz_set_warnings(math_fingerprint)
