# The framework's modules, compiled once into one static library that the product library,
# the plugin formats, the tests, the benchmarks and the command-line tool all link.

find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
# Debian's framework package ships without its copies of the FLAC, Ogg Vorbis, PNG, JPEG and
# zlib sources and compiles against the system's libraries instead.
pkg_check_modules(VOZ_SYSTEM_LIBS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)

add_library(vozarezoza_juce STATIC)

target_link_libraries(vozarezoza_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::VOZ_SYSTEM_LIBS)

target_compile_definitions(vozarezoza_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_ALSA=1
        JUCE_JACK=1
        JUCE_JACK_CLIENT_NAME="vozareZOZA"
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
    INTERFACE
        # Consumers see the same module set and settings the library was compiled with.
        $<TARGET_PROPERTY:vozarezoza_juce,COMPILE_DEFINITIONS>)

target_include_directories(vozarezoza_juce SYSTEM
    INTERFACE $<TARGET_PROPERTY:vozarezoza_juce,INCLUDE_DIRECTORIES>)

set_target_properties(vozarezoza_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
