# The product: standalone application and VST3 plugin through the framework, the LV2 plugin
# on the LV2 C API (cmake/Lv2.cmake), all on the product library.

if(NOT VOZ_BUILD_PLUGIN)
    return()
endif()

# The product's icon in the Windows programs' resources and the VST3 bundle (the Linux
# packages install resources/icons beside the desktop file). The framework's step for the
# bundle calls Windows' attrib, which scripts/build-windows.sh stands in for
# (cmake/windows-tools).
set(voz_icons)
if(WIN32)
    set(voz_icons ICON_BIG ${PROJECT_SOURCE_DIR}/resources/icons/vozareZOZA-256.png
                  ICON_SMALL ${PROJECT_SOURCE_DIR}/resources/icons/vozareZOZA-48.png)
endif()

juce_add_plugin(vozareZOZA
    ${voz_icons}
    PRODUCT_NAME "vozareZOZA"
    VERSION ${PROJECT_VERSION}
    COMPANY_NAME "vozareZOZA"
    COMPANY_WEBSITE "https://vozarezoza.org"
    PLUGIN_MANUFACTURER_CODE Vozz
    PLUGIN_CODE Vzbc
    FORMATS Standalone VST3
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx Distortion)

target_compile_definitions(vozareZOZA
    PUBLIC
        JucePlugin_PreferredChannelConfigurations=\{2,2\},\{1,1\})

target_link_libraries(vozareZOZA PUBLIC vozarezoza_core)

# The application has an entry point of its own, which answers --version and, on Linux,
# reports a missing display before the framework's start-up (which would crash without one).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" OR WIN32)
    target_compile_definitions(vozareZOZA PUBLIC JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT=1)
    target_sources(vozareZOZA_Standalone PRIVATE ${PROJECT_SOURCE_DIR}/processor/StandaloneMain.cpp)
    voz_set_warnings(vozareZOZA_Standalone)
endif()

# A plugin exports its entry points and nothing else, so that hosts loading several plugins
# never mix up symbols from the libraries compiled into them.
function(voz_plugin_link_options target)
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)

    # In a sanitizer build the sanitizer's runtime lives in the host program that loads the
    # plugin, so the plugin may (and must) leave those symbols open.
    if(VOZ_SANITIZER)
        target_link_options(${target} PRIVATE -Wl,-z,undefs)
    endif()
endfunction()

voz_plugin_link_options(vozareZOZA_VST3)

# The framework's VST3 wrapper (7.0.5) copies a bus's channel mapping, and so allocates, in
# every block it processes. It includes the header with that code by name, so a copy with
# the mapping taken by reference, placed first on the include path of the VST3 target only,
# takes its place there; nothing else of the framework changes.
set(VOZ_FRAMEWORK_PATCHES ${CMAKE_BINARY_DIR}/framework-patches)
file(READ ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h voz_vst3_common)
string(REPLACE "const auto mapping = map[busIndex];" "const auto& mapping = map[busIndex];"
       voz_vst3_common_patched "${voz_vst3_common}")
if(voz_vst3_common_patched STREQUAL voz_vst3_common)
    message(STATUS "The framework's VST3 wrapper needs no allocation patch")
else()
    file(WRITE ${VOZ_FRAMEWORK_PATCHES}/juce_audio_processors/format_types/juce_VST3Common.h "${voz_vst3_common_patched}")
    target_include_directories(vozareZOZA_VST3 BEFORE PRIVATE ${VOZ_FRAMEWORK_PATCHES})
endif()

# Four mends to the framework's VST3 wrapper (7.0.5), in a copy compiled into the VST3 target
# instead of the original; nothing else of the framework changes:
# - a choice parameter carries the VST3 list flag besides its step count, so hosts show it
#   as a list of its names (Ardour otherwise shows the waveform, filter-type and note-value
#   choices as sliders and "pre / post" as a toggle);
# - the program-change parameter is not automatable: a program change loads a whole preset,
#   which belongs on the message thread, and a host's automation pass over it would switch
#   presets under the user (and validators that randomise automatable parameters do);
# - a program change brings every other parameter's value into the edit controller and asks
#   the host to read them all again, as a restored state does. The wrapper otherwise hands
#   values changed away from its message thread to the host only in the next processed block
#   (on Linux the host's own thread counts as away until an editor shows), so a host that
#   chose a program without playing kept the old values (seen as a later state restore
#   reading back otherwise than the host remembered);
# - the host chooses a program through that parameter on its own thread, where the VST3
#   contract has it expect the plugin's answers. While the program loads, the wrapper answers
#   there at once: each changed value as an edit, then the request to read them all again.
#   Otherwise, with no editor shown, both go to the wrapper's private message thread and
#   reach the host's queue later, and a host that reads its values next (pluginval's state
#   test right after its editor tests) remembers the values from before the program.
set(voz_vst3_client ${JUCE_MODULES_DIR}/juce_audio_plugin_client)
file(READ ${voz_vst3_client}/VST3/juce_VST3_Wrapper.cpp voz_vst3_wrapper)
string(REPLACE "#include \"../utility/" "#include \"${voz_vst3_client}/utility/" voz_vst3_wrapper_mended "${voz_vst3_wrapper}")
string(REPLACE
    "            if (isBypassParameter)\n                info.flags |= Vst::ParameterInfo::kIsBypass;"
    "            if (isBypassParameter)\n                info.flags |= Vst::ParameterInfo::kIsBypass;\n\n            if (dynamic_cast<AudioParameterChoice*> (&param) != nullptr)\n                info.flags |= Vst::ParameterInfo::kIsList;"
    voz_vst3_wrapper_mended "${voz_vst3_wrapper_mended}")
string(REPLACE
    "info.flags = Vst::ParameterInfo::kIsProgramChange | Vst::ParameterInfo::kCanAutomate;"
    "info.flags = Vst::ParameterInfo::kIsProgramChange;"
    voz_vst3_wrapper_mended "${voz_vst3_wrapper_mended}")

string(REPLACE
    "            if (details.programChanged)\n            {\n                const auto programParameterId = audioProcessor->getProgramParamID();"
    "            if (details.programChanged)\n            {\n                for (auto vstParamId : audioProcessor->getParamIDs())\n                    if (vstParamId != audioProcessor->getProgramParamID())\n                        if (auto* changedParam = audioProcessor->getParamForVSTParamID (vstParamId))\n                            EditController::setParamNormalized (vstParamId, (double) changedParam->getValue());\n\n                flags |= Vst::kParamValuesChanged;\n\n                const auto programParameterId = audioProcessor->getProgramParamID();"
    voz_vst3_wrapper_mended "${voz_vst3_wrapper_mended}")

string(REPLACE
    "static thread_local bool inParameterChangedCallback = false;"
    "static thread_local bool inParameterChangedCallback = false;\nstatic thread_local bool inHostProgramChange = false;"
    voz_vst3_wrapper_mended "${voz_vst3_wrapper_mended}")
string(REPLACE
    "            if (programValue != owner.getCurrentProgram())\n                owner.setCurrentProgram (programValue);"
    "            if (programValue != owner.getCurrentProgram())\n            {\n                const ScopedValueSetter<bool> onHostThread { inHostProgramChange, true };\n                owner.setCurrentProgram (programValue);\n            }"
    voz_vst3_wrapper_mended "${voz_vst3_wrapper_mended}")
string(REPLACE
    "        if (MessageManager::getInstance()->isThisTheMessageThread())\n        {\n            // NB: Cubase"
    "        if (inHostProgramChange || MessageManager::getInstance()->isThisTheMessageThread())\n        {\n            // NB: Cubase"
    voz_vst3_wrapper_mended "${voz_vst3_wrapper_mended}")
string(REPLACE
    "        componentRestarter.restart (flags);\n    }"
    "        if (inHostProgramChange)\n            restartComponentOnMessageThread (flags);\n        else\n            componentRestarter.restart (flags);\n    }"
    voz_vst3_wrapper_mended "${voz_vst3_wrapper_mended}")

string(FIND "${voz_vst3_wrapper_mended}" "kIsList;" voz_list_flag)
string(FIND "${voz_vst3_wrapper_mended}" "changedParam->getValue()" voz_program_values)
string(REGEX MATCHALL "inHostProgramChange" voz_host_program_change "${voz_vst3_wrapper_mended}")
list(LENGTH voz_host_program_change voz_host_program_change)
string(FIND "${voz_vst3_wrapper_mended}" "kIsProgramChange | Vst::ParameterInfo::kCanAutomate" voz_program_automatable)
if(voz_list_flag EQUAL -1 OR NOT voz_program_automatable EQUAL -1 OR voz_program_values EQUAL -1
   OR NOT voz_host_program_change EQUAL 4)
    message(FATAL_ERROR "The framework's VST3 wrapper has changed: review the mends in cmake/Plugin.cmake")
endif()

file(WRITE ${VOZ_FRAMEWORK_PATCHES}/vst3-client/VST3/juce_VST3_Wrapper.cpp "${voz_vst3_wrapper_mended}")
file(WRITE ${VOZ_FRAMEWORK_PATCHES}/vst3-client/juce_audio_plugin_client_VST3.cpp "#include \"VST3/juce_VST3_Wrapper.cpp\"\n")
set_source_files_properties(${voz_vst3_client}/juce_audio_plugin_client_VST3.cpp PROPERTIES HEADER_FILE_ONLY TRUE)
target_sources(vozareZOZA_VST3 PRIVATE ${VOZ_FRAMEWORK_PATCHES}/vst3-client/juce_audio_plugin_client_VST3.cpp)
