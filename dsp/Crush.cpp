#include "dsp/Crush.h"

#include "processor/ParameterIDs.h"

#include <cmath>

void Crush::parameterChanged (const juce::String& parameterID, float newValue)
{
    // A value that is not a number (a host's broken automation) is not a setting: keep the last.
    if (! std::isfinite (newValue))
        return;

    if (parameterID == ParameterIDs::rate)
        pendingRate.set (juce::roundToInt (newValue));

    if (parameterID == ParameterIDs::bits)
        pendingBits.set (newValue);
}

void Crush::applyPendingChanges() noexcept
{
    // Every "Rate" notification restarts the hold periods, even with an unchanged value.
    if (pendingRate.take (rate))
    {
        rateControl.setBase ((float) rate);
        std::fill (std::begin (holdCounter), std::end (holdCounter), 0);
    }

    if (pendingBits.take (bits))
        bitsControl.setBase (bits);
}

void Crush::prepare (double newSampleRate)
{
    // Changes that arrived before the first preparation are taken at once, without a glide.
    applyPendingChanges();

    sampleRate = newSampleRate;
    bitsControl.prepare (sampleRate);
    rateControl.prepare (sampleRate);
    bitsControl.setBase (bits);
    rateControl.setBase ((float) rate);
}

void Crush::process (juce::AudioBuffer<float>& block,
                     juce::AudioBuffer<float>& bitDepthControl,
                     juce::AudioBuffer<float>& holdLengthControl) noexcept
{
    applyPendingChanges();

    const auto numSamples = block.getNumSamples();
    const auto numChannels = juce::jmin (block.getNumChannels(), maximumChannels);

    bitsControl.apply (bitDepthControl, numSamples);
    rateControl.apply (holdLengthControl, numSamples);

    const auto* bitDepth = bitDepthControl.getReadPointer (0);
    const auto* holdLength = holdLengthControl.getReadPointer (0);
    float* channelData[maximumChannels] {};

    for (int c = 0; c < numChannels; ++c)
        channelData[c] = block.getWritePointer (c);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto steps = exp2f (bitDepth[i]);
        const auto stepSize = 1.0f / steps;
        const auto hold = (int) holdLength[i];

        for (int c = 0; c < numChannels; ++c)
        {
            const auto reduced = stepSize * roundf (channelData[c][i] * steps);

            if (hold > 1)
            {
                holdCounter[c] = (holdCounter[c] + 1) % hold;

                if (holdCounter[c] == 0)
                    heldSample[c] = reduced;

                channelData[c][i] = heldSample[c];
            }
            else
            {
                channelData[c][i] = reduced;
            }
        }
    }
}
