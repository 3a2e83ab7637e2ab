#include "dsp/FilterTPT.h"

#include "parameters/ParameterIDs.h"

#include <cmath>

FilterTPT::FilterTPT() = default;

void FilterTPT::parameterChanged (const juce::String& parameterID, float newValue)
{
    // A value that is not a number (a host's broken automation) is not a setting: keep the last.
    if (! std::isfinite (newValue))
        return;

    if (parameterID == ParameterIDs::quality)
        pendingQuality.set (newValue);

    if (parameterID == ParameterIDs::frequency)
        pendingFrequency.set (newValue);

    if (parameterID == ParameterIDs::filterActive)
        pendingActive.set (newValue != 0.0f);

    if (parameterID == ParameterIDs::filterType)
        pendingType.set ((int) newValue);
}

void FilterTPT::setUseFastPaths (bool shouldUseFastPaths) noexcept
{
    useFastPaths = shouldUseFastPaths;
    cutoffControl.setUseFastPaths (shouldUseFastPaths);
}

void FilterTPT::resetStates() noexcept
{
    filter.reset();
    fastFilter.reset();
}

void FilterTPT::requestReset() noexcept
{
    resetRequested.store (true, std::memory_order_release);
}

void FilterTPT::applySettings() noexcept
{
    // The choice list reads low, high, band; the engine's own order is low, band, high.
    using Type = juce::dsp::StateVariableTPTFilterType;
    const auto type = filterType == 1 ? Type::highpass : filterType == 2 ? Type::bandpass : Type::lowpass;
    filter.setType (type);
    filter.setResonance (quality);
    fastFilter.setType (type);
    fastFilter.setResonance (quality);
}

void FilterTPT::applyPendingChanges (bool atOnce) noexcept
{
    bool settingsChanged = pendingQuality.take (quality);

    if (pendingFrequency.take (frequency))
    {
        if (atOnce)
            cutoffControl.setBaseAtOnce (frequency);
        else
            cutoffControl.setBase (frequency);
    }

    // Switching on or off always restarts the filter from rest.
    if (pendingActive.take (active))
        resetStates();

    settingsChanged = pendingType.take (filterType) || settingsChanged;

    if (settingsChanged)
        applySettings();

    if (resetRequested.exchange (false, std::memory_order_acquire))
        resetStates();
}

void FilterTPT::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    // Changes that arrived before the first preparation are taken at once, without a glide.
    applyPendingChanges();

    preparedChannels = numChannels;
    filter.prepare ({ sampleRate, (juce::uint32) juce::jmax (1, maximumBlockSize), (juce::uint32) juce::jmax (1, numChannels) });
    filter.reset();
    fastFilter.prepare (sampleRate);

    cutoffControl.prepare (sampleRate);
    cutoffControl.setBase (frequency);
    cutoffControl.setLimits (10.0f, (float) (sampleRate * 0.49));

    applySettings();
}

void FilterTPT::startFromPendingChanges() noexcept
{
    applyPendingChanges (true);
}

void FilterTPT::process (juce::AudioBuffer<float>& block, juce::AudioBuffer<float>& cutoffBuffer, bool stereoModulation) noexcept
{
    applyPendingChanges();

    const auto numSamples = block.getNumSamples();
    const auto numChannels = juce::jmin (block.getNumChannels(), preparedChannels);
    const auto apart = stereoModulation && numChannels > 1 && cutoffBuffer.getNumChannels() > 1;

    // The cutoff glide runs on while the filter is off, so switching on finds it settled.
    cutoffControl.apply (cutoffBuffer, numSamples, apart ? 2 : 1);

    if (! active)
        return;

    const auto* cutoff = cutoffBuffer.getReadPointer (0);
    auto* const* channels = block.getArrayOfWritePointers();

    // The right channel's LFO runs ahead: each channel with its own cutoff.
    if (apart)
    {
        const auto* rightCutoff = cutoffBuffer.getReadPointer (1);

        if (useFastPaths)
        {
            fastFilter.processModulatedApart (channels, numSamples, cutoff, rightCutoff);
            return;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            filter.setCutoffFrequency (cutoff[i]);
            channels[0][i] = filter.processSample (0, channels[0][i]);
            filter.setCutoffFrequency (rightCutoff[i]);
            channels[1][i] = filter.processSample (1, channels[1][i]);
        }

        return;
    }

    if (! useFastPaths)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            filter.setCutoffFrequency (cutoff[i]);

            for (int c = 0; c < numChannels; ++c)
                channels[c][i] = filter.processSample (c, channels[c][i]);
        }

        return;
    }

    // The coefficients depend on the cutoff: they are recomputed only where it moves. The
    // channels are filtered side by side, so that their two chains of dependent steps
    // overlap in the processor.
    fastFilter.processModulated (channels, numChannels, numSamples, cutoff);
}
