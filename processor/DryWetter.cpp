/*
 * For each block, storeDry() must run before the signal is processed and mix() after it, with the
 * same channels and length, since mix() reads back what storeDry() kept. Parameter changes wait in
 * a pending value and modulation in a plain member; mix() turns both into a pair of gains before
 * it touches the samples. The previous gains are kept beside the current ones as the starting
 * points of the ramp.
 */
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
    // Taken before the test below, so that the base mix is up to date even when only the
    // modulation changed.
    const auto changed = pendingMix.take (baseMix);

    if (! changed && ! modulationChanged)
        return;

    modulationChanged = false;

    // Unmodulated, the mix is the parameter's value itself (base + 0 is the base).
    setGainsFor (modulation == 0.0f ? baseMix : juce::jlimit (0.0f, 1.0f, baseMix + modulation));
}

// The value must lie in 0 … 1, or a square root becomes NaN. The squares of the gains add up to 1:
// a mix of 0.25 gives about 0.866 dry and 0.5 wet.
void DryWetter::setGainsFor (float mixValue) noexcept
{
    previousDryGain = dryGain;
    previousWetGain = wetGain;
    dryGain = std::sqrt (1.0f - mixValue);
    wetGain = std::sqrt (mixValue);
    gainsChanged = true;
}

void DryWetter::setModulation (float mixOffset) noexcept
{
    if (mixOffset != modulation)
    {
        modulation = mixOffset;
        modulationChanged = true;
    }
}

void DryWetter::startFromPendingChange() noexcept
{
    // The ramp flag stays set, but with equal ends the first ramp is constant.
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

    // The ramp ended on the current gains, so the next block holds them unless another change
    // arrives.
    gainsChanged = false;
}
