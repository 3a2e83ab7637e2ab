#include "processor/SmoothedGainInOut.h"

#include "parameters/ParameterIDs.h"

#include <cmath>

void SmoothedGainInOut::parameterChanged (const juce::String& parameterID, float newValue)
{
    // A value that is not a number (a host's broken automation) is not a setting: keep the last.
    if (! std::isfinite (newValue))
        return;

    if (parameterID == ParameterIDs::gainIn)
        pendingGainIn.set (juce::Decibels::decibelsToGain (newValue));

    if (parameterID == ParameterIDs::gainOut)
        pendingGainOut.set (juce::Decibels::decibelsToGain (newValue));
}

void SmoothedGainInOut::applyPendingChanges() noexcept
{
    float gain = 0.0f;

    if (pendingGainIn.take (gain))
        gainInSmoothed.setTargetValue (gain);

    if (pendingGainOut.take (gain))
        gainOutSmoothed.setTargetValue (gain);
}

void SmoothedGainInOut::prepare (double sampleRate)
{
    applyPendingChanges();

    // 10 ms as the single-precision constant, so 48 kHz gives 479 steps.
    const auto steps = (int) std::floor (sampleRate * (double) 0.01f);
    gainInSmoothed.reset (steps);
    gainOutSmoothed.reset (steps);
}

void SmoothedGainInOut::applyInputGain (juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    applyPendingChanges();
    gainInSmoothed.applyGain (block, numSamples);
}

void SmoothedGainInOut::applyOutputGain (juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    applyPendingChanges();
    gainOutSmoothed.applyGain (block, numSamples);
}
