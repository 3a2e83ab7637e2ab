# The product code (processor/, dsp/, editor/) as one static library.

add_library(vozarezoza_core STATIC
    processor/BitCrusherAudioProcessor.cpp
    processor/DryWetter.cpp
    processor/SmoothedGainInOut.cpp
    dsp/Crush.cpp
    dsp/FilterTPT.cpp
    dsp/ModulatedValue.cpp
    dsp/Oscillator.cpp)

target_include_directories(vozarezoza_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vozarezoza_core PUBLIC vozarezoza_juce)
voz_set_warnings(vozarezoza_core)
set_target_properties(vozarezoza_core PROPERTIES
    VISIBILITY_INLINES_HIDDEN TRUE
    CXX_VISIBILITY_PRESET hidden)
