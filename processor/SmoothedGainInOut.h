#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/PendingValue.h"

/**
    Input or output gain, set in decibels and applied as a linear factor that glides in a
    straight line in decibels over just under 10 ms.

    The class knows both "Gain In" and "Gain Out"; the processor registers one instance for
    each, and the other smoother of that instance stays at unity. A gain changed from any
    thread reaches the smoother at the start of the next block.
*/
class SmoothedGainInOut : public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Creates both gains at unity. */
    SmoothedGainInOut() = default;

    ~SmoothedGainInOut() override = default;

    /** Records a new "Gain In" or "Gain Out" value in dB; safe to call from any thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Sets the ramp length for the sample rate and snaps both gains to their targets. */
    void prepare (double sampleRate);

    /** Multiplies the first numSamples samples of every channel by the input gain. */
    void applyInputGain (juce::AudioBuffer<float>& block, int numSamples) noexcept;

    /** Multiplies the first numSamples samples of every channel by the output gain. */
    void applyOutputGain (juce::AudioBuffer<float>& block, int numSamples) noexcept;

private:
    void applyPendingChanges() noexcept;

    using GainSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    GainSmoother gainInSmoothed { 1.0f };
    GainSmoother gainOutSmoothed { 1.0f };

    PendingValue<float> pendingGainIn { 1.0f };
    PendingValue<float> pendingGainOut { 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmoothedGainInOut)
};
