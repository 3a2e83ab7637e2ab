# The product code (parameters/, processor/, state/, dsp/, editor/, text/, the renderer's file
# rendering in cli/ and the application's source and export in app/) as one static library,
# with the pictures of resources/ compiled in.

juce_add_binary_data(vozarezoza_resources
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${PROJECT_SOURCE_DIR}/resources/background.png)
set_target_properties(vozarezoza_resources PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    CXX_VISIBILITY_PRESET hidden)

add_library(vozarezoza_core STATIC
    parameters/ParameterDescriptions.cpp
    parameters/ParameterLayout.cpp
    processor/BitCrusherAudioProcessor.cpp
    processor/DeferredParameterNotifications.cpp
    processor/DryWetter.cpp
    processor/FollowerModulation.cpp
    processor/GestureUndoSteps.cpp
    processor/LoadedPreset.cpp
    processor/ParameterRouter.cpp
    processor/ParameterValueGuard.cpp
    processor/SmoothedGainInOut.cpp
    state/EditorScaleState.cpp
    state/FactoryPresets.cpp
    state/PresetFiles.cpp
    state/PresetLibrary.cpp
    state/StateBlob.cpp
    state/StateSanitiser.cpp
    state/StateXmlReader.cpp
    dsp/AntiAliasFilter.cpp
    dsp/BandLimitedSteps.cpp
    dsp/BandLimitedStepTable.cpp
    dsp/Converter.cpp
    dsp/Crush.cpp
    dsp/DcBlocker.cpp
    dsp/EnvelopeFollower.cpp
    dsp/FilterTPT.cpp
    dsp/InputGuard.cpp
    dsp/ModulatedValue.cpp
    dsp/Oscillator.cpp
    dsp/Quantiser.cpp
    editor/AnalyserComponent.cpp
    editor/BackgroundArtwork.cpp
    editor/ConverterPage.cpp
    editor/EditorControls.cpp
    editor/EditorScale.cpp
    editor/EditorStrip.cpp
    editor/FollowerLevelBar.cpp
    editor/FollowerPage.cpp
    editor/KeyboardNavigation.cpp
    editor/ManualLocation.cpp
    editor/Meter.cpp
    editor/MyLookAndFeel.cpp
    editor/PluginEditor.cpp
    editor/NativePresetDialogs.cpp
    editor/PresetSelector.cpp
    editor/ValueTextParser.cpp
    editor/WidthPage.cpp
    text/NumberText.cpp
    cli/FileRenderer.cpp
    cli/ParameterAssignment.cpp
    cli/RenderOptions.cpp
    cli/RenderPlayHead.cpp
    cli/TruncationProbe.cpp
    app/AudioFileOpener.cpp
    app/DemoLoop.cpp
    app/FileExport.cpp
    app/FrameReader.cpp
    app/SourceBar.cpp
    app/SourcePlayer.cpp)

# The anti-aliased quantiser's block loop: without trap semantics the compiler may make its
# choices on several samples at a time (the results are the same; nothing here enables traps).
set_source_files_properties(dsp/Quantiser.cpp PROPERTIES COMPILE_OPTIONS -fno-trapping-math)

target_include_directories(vozarezoza_core PUBLIC ${PROJECT_SOURCE_DIR})

# The options are declared with CLI11 (Debian's libcli11-dev), which is headers only. The
# Windows build reads the same headers, from a folder that holds nothing else, so that no
# other Linux header can stand in for a Windows one.
find_path(VOZ_CLI11_HEADERS CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT VOZ_CLI11_HEADERS)
    message(FATAL_ERROR "CLI11 not found: install libcli11-dev (scripts/install-deps.sh)")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/cli11)
file(CREATE_LINK ${VOZ_CLI11_HEADERS}/CLI ${CMAKE_BINARY_DIR}/cli11/CLI SYMBOLIC)
target_include_directories(vozarezoza_core SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/cli11)

target_link_libraries(vozarezoza_core PUBLIC vozarezoza_juce PRIVATE vozarezoza_resources)
# Saved states are parsed with expat (Debian's libexpat1-dev; on Windows cross-built from its
# source package, static).
pkg_check_modules(VOZ_EXPAT REQUIRED IMPORTED_TARGET expat)
target_link_libraries(vozarezoza_core PRIVATE PkgConfig::VOZ_EXPAT)
if(WIN32)
    target_compile_definitions(vozarezoza_core PRIVATE XML_STATIC)
endif()
# The project's version, for every text that names it.
target_compile_definitions(vozarezoza_core PUBLIC VOZ_VERSION="${PROJECT_VERSION}")
voz_set_warnings(vozarezoza_core)
# Lets the compiler run branch-free per-sample loops (the quantiser, the input guard) on
# several samples at once. Results are unchanged: only floating-point traps, which nothing
# here enables, would notice.
target_compile_options(vozarezoza_core PRIVATE -fno-trapping-math)
set_target_properties(vozarezoza_core PROPERTIES
    VISIBILITY_INLINES_HIDDEN TRUE
    CXX_VISIBILITY_PRESET hidden)
