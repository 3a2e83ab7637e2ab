# The framework's modules, compiled once into one static library that the product library,
# the plugin formats, the tests, the benchmarks and the command-line tool all link.

# The framework is sources and build-time tools of this machine, also when cross-compiling.
find_package(JUCE 7.0.5 CONFIG REQUIRED NO_CMAKE_FIND_ROOT_PATH
             PATHS /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)
find_package(PkgConfig REQUIRED)
# Debian's framework package ships without its copies of the FLAC, Ogg Vorbis, PNG, JPEG and
# zlib sources and compiles against the system's libraries instead.
pkg_check_modules(VOZ_SYSTEM_LIBS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)

# The audio device types the app offers: ALSA and JACK on Linux; WASAPI (shared, exclusive
# and low-latency) and DirectSound on Windows, without ASIO, which needs a separate SDK.
# For every framework library on Windows: the FLAC library is linked statically, not as the
# DLL its headers assume, and MinGW's math header must not define powf and the like inline:
# every call has to reach the functions that compute as on Linux (cmake/Windows.cmake).
if(WIN32)
    set(VOZ_AUDIO_DEVICE_DEFINITIONS JUCE_WASAPI=1 JUCE_DIRECTSOUND=1 JUCE_ASIO=0 JUCE_JACK=0)
    set(VOZ_PLATFORM_DEFINITIONS FLAC__NO_DLL __CRT__NO_INLINE)
else()
    set(VOZ_AUDIO_DEVICE_DEFINITIONS JUCE_ALSA=1 JUCE_JACK=1 JUCE_JACK_CLIENT_NAME="vozareZOZA")
    set(VOZ_PLATFORM_DEFINITIONS)
endif()

# Creates a static library of the given framework modules compiled with the given settings.
# Consumers see the same module set, settings and headers, and compile none of it again.
function(voz_add_juce_library name)
    cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS" ${ARGN})
    add_library(${name} STATIC)
    target_link_libraries(${name}
        PRIVATE ${ARG_MODULES}
        PUBLIC juce::juce_recommended_config_flags PkgConfig::VOZ_SYSTEM_LIBS)
    target_compile_definitions(${name}
        PUBLIC ${ARG_DEFINITIONS} ${VOZ_PLATFORM_DEFINITIONS}
        INTERFACE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    target_include_directories(${name} SYSTEM INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

voz_add_juce_library(vozarezoza_juce
    MODULES
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_gui_extra
    DEFINITIONS
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        ${VOZ_AUDIO_DEVICE_DEFINITIONS}
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1)
