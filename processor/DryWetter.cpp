#include "processor/DryWetter.h"

#include "parameters/ParameterIDs.h"

#include <cmath>

DryWetter::DryWetter()
    : dryGain (std::sqrt (0.5f)),
      previousDryGain (dryGain),
      wetGain (std::sqrt (0.5f)),
      previousWetGain (wetGain)
{
}

void DryWetter::parameterChanged (const juce::String& parameterID, float newValue)
{
    // A value that is not a number (a host's broken automation) is not a setting: keep the last.
    if (! std::isfinite (newValue))
        return;

    if (parameterID == ParameterIDs::dryWet)
        pendingMix.set (newValue);
}

void DryWetter::applyPendingChanges() noexcept
{
    float mixValue = 0.0f;

    if (! pendingMix.take (mixValue))
        return;

    previousDryGain = dryGain;
    previousWetGain = wetGain;
    dryGain = std::sqrt (1.0f - mixValue);
    wetGain = std::sqrt (mixValue);
    gainsChanged = true;
}

void DryWetter::startFromPendingChange() noexcept
{
    applyPendingChanges();
    previousDryGain = dryGain;
    previousWetGain = wetGain;
}

void DryWetter::prepare (int maximumBlockSize)
{
    dryBuffer.setSize (2, maximumBlockSize, false, false, false);
}

void DryWetter::release()
{
    if (dryBuffer.getNumChannels() != 0 || dryBuffer.getNumSamples() != 0)
        dryBuffer.setSize (0, 0);
}

void DryWetter::storeDry (const juce::AudioBuffer<float>& block) noexcept
{
    const auto numSamples = block.getNumSamples();

    for (int c = block.getNumChannels(); --c >= 0;)
        dryBuffer.copyFrom (c, 0, block, c, 0, numSamples);
}

void DryWetter::mix (juce::AudioBuffer<float>& block) noexcept
{
    applyPendingChanges();

    const auto numSamples = block.getNumSamples();
    const auto numChannels = block.getNumChannels();

    if (! gainsChanged)
    {
        for (int c = 0; c < numChannels; ++c)
            block.applyGain (c, 0, numSamples, wetGain);

        for (int c = numChannels; --c >= 0;)
            block.addFrom (c, 0, dryBuffer, c, 0, numSamples, dryGain);

        return;
    }

    for (int c = 0; c < numChannels; ++c)
        block.applyGainRamp (c, 0, numSamples, previousWetGain, wetGain);

    for (int c = numChannels; --c >= 0;)
        block.addFromWithRamp (c, 0, dryBuffer.getReadPointer (c), numSamples, previousDryGain, dryGain);

    gainsChanged = false;
}
