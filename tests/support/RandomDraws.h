#pragma once

// Presets whose sound no two instances need share: a sample-and-hold LFO, the converter's
// dither and its jitter draw new random values in every instance (unless seeded alike, as
// the renderer's --seed does). (Two instances may still agree by chance, where the draws land
// on the same clamped value, so comparing two renders cannot tell.)

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace test
{
    /** Whether the preset file (as vozarezoza-render --save-preset writes it) moves anything
        with a sample-and-hold LFO, or dithers, or jitters. */
    inline bool drawsRandomValues (const juce::File& presetFile)
    {
        juce::MemoryBlock data;
        presetFile.loadFileAsData (data);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());

        if (xml == nullptr)
        {
            ADD_FAILURE() << "unreadable preset file " << presetFile.getFullPathName();
            return false;
        }

        const auto valueOf = [&] (const juce::String& identifier)
        {
            for (auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
                if (parameter->getStringAttribute ("id") == identifier)
                    return parameter->getDoubleAttribute ("value");

            return 0.0;
        };

        constexpr auto sampleAndHold = 4.0; // the last of the LFO waveforms

        for (int lfo = 1; lfo <= 3; ++lfo)
            if (valueOf ("waveform" + juce::String (lfo)) == sampleAndHold && valueOf ("amount" + juce::String (lfo)) != 0.0)
                return true;

        return valueOf ("dither") != 0.0 || valueOf ("jitter") != 0.0;
    }
}
