# The product: standalone application, VST3 and LV2 plugins, all on the product library.

if(NOT VOZ_BUILD_PLUGIN)
    return()
endif()

juce_add_plugin(vozareZOZA
    PRODUCT_NAME "vozareZOZA"
    VERSION 1.0.0
    COMPANY_NAME "vozareZOZA"
    COMPANY_WEBSITE "https://vozarezoza.org"
    PLUGIN_MANUFACTURER_CODE Vozz
    PLUGIN_CODE Vzbc
    FORMATS Standalone VST3 LV2
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    LV2URI "https://vozarezoza.org/plugins/vozareZOZA"
    VST3_CATEGORIES Fx Distortion)

target_compile_definitions(vozareZOZA
    PUBLIC
        # The distribution's framework ignores the LV2URI argument above. LV2 takes the
        # first channel configuration, so stereo comes first.
        JucePlugin_LV2URI="https://vozarezoza.org/plugins/vozareZOZA"
        JucePlugin_PreferredChannelConfigurations=\{2,2\},\{1,1\})

target_link_libraries(vozareZOZA PUBLIC vozarezoza_core)

# A plugin exports its entry points and nothing else, so that hosts loading several plugins
# never mix up symbols from the libraries compiled into them.
foreach(format VST3 LV2)
    target_link_options(vozareZOZA_${format} PRIVATE -Wl,--exclude-libs,ALL)
endforeach()
