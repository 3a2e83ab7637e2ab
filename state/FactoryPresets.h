#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

/**
    The factory bank: named starting points, grouped by category, that ship inside every
    format. Each preset is the default patch with some parameters set; its state blob is
    exactly what the processor would save after those settings, so loading it goes through
    the same state path as any preset file.
*/
class FactoryPresets
{
public:
    struct Preset
    {
        const char* category;
        const char* name;
        std::vector<std::pair<const char*, float>> values; // identifier, value in its own units
    };

    /** Every preset, "Default" first. */
    static const std::vector<Preset>& bank();

    /** The index of the preset of that name (letter case ignored), or -1. */
    static int indexOf (const juce::String& name);

    /** Up to the given number of preset names nearest to a name that is none of them. */
    static juce::StringArray closestNames (const juce::String& name, int maximum = 3);

    /** A parameter's value in a preset, in its own units, as the parameter would hold it:
        the preset's where it sets one, else the default. */
    static float valueOf (int index, const juce::RangedAudioParameter& parameter);

    /** A parameter's value in a preset, normalised, as the parameter reports it once the
        preset has loaded. */
    static float normalisedValueOf (int index, const juce::RangedAudioParameter& parameter);

    /** The state blob of a preset, as the processor with these parameters writes it. */
    static juce::MemoryBlock stateBlob (int index, juce::AudioProcessorValueTreeState& parameters);
};
