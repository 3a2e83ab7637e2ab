#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/**
    The preset loaded last, as the editor names it: its name and the values it set, so that
    the name can show whether a control has moved since.

    A program the host chooses, a preset the editor loads or saves and a restored session
    set it, on whichever thread the host calls from; the editor reads it on the message
    thread and a host may save its state on yet another. Hence the lock, which only those
    threads take: the audio thread never comes here.
*/
class LoadedPreset
{
public:
    /** The preset of this name is loaded: the parameters hold its values now. */
    void remember (const juce::String& name, const juce::Array<juce::AudioProcessorParameter*>& parameters);

    /** The preset of this name is loaded and these were its values (normalised, in the
        parameters' order); none when they are not known, which reads as moved. */
    void remember (const juce::String& name, std::vector<float> valuesNormalised);

    juce::String getName() const;

    /** True when a parameter differs from the value the preset gave it, or when those are
        not known. */
    bool isModified (const juce::Array<juce::AudioProcessorParameter*>& parameters) const;

private:
    mutable juce::CriticalSection lock;
    juce::String name { "Default" };
    std::vector<float> values;
};
