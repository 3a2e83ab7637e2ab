/*
 * Holds a preset's name and normalised parameter values under one lock, and compares those values
 * with the live ones on request.
 */
#include "processor/LoadedPreset.h"

void LoadedPreset::remember (const juce::String& newName, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    std::vector<float> current;

    for (const auto* parameter : parameters)
        current.push_back (parameter->getValue());

    remember (newName, std::move (current));
}

void LoadedPreset::remember (const juce::String& newName, std::vector<float> valuesNormalised)
{
    const juce::ScopedLock scope (lock);
    name = newName;
    values = std::move (valuesNormalised);
}

juce::String LoadedPreset::getName() const
{
    const juce::ScopedLock scope (lock);
    return name;
}

bool LoadedPreset::isModified (const juce::Array<juce::AudioProcessorParameter*>& parameters) const
{
    const juce::ScopedLock scope (lock);

    // Without this check the loop could index past the end of the stored values.
    if ((int) values.size() != parameters.size())
        return true;

    // The comparison is exact and by position: 0.5 against 0.501 counts as modified, and returning
    // to exactly 0.5 clears it.
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i]->getValue() != values[(size_t) i])
            return true;

    return false;
}
