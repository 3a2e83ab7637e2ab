#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The parameters in host order: identifiers, names, ranges, steps, defaults, choice texts
    and version hints. Every room of the program reads what a parameter is from here (the
    processor builds its parameter tree from it); nothing here knows any of them.
*/
class ParameterLayout
{
public:
    /** A new set of the parameters, at their defaults. */
    static juce::AudioProcessorValueTreeState::ParameterLayout create();
};
