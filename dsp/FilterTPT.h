#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "dsp/ModulatedValue.h"
#include "dsp/StateVariableCore.h"
#include "dsp/PendingValue.h"

/**
    The resonant filter stage: a topology-preserving state-variable filter used as
    low-pass, high-pass or band-pass, switchable on and off, with a cutoff that glides over
    50 ms and can be swept per sample by an LFO.

    Listens to "quality", "frequency", "filter_active" and "filter type". Changes from any
    thread, and requests to clear the filter's state, take effect at the start of the next
    block. The cutoff is limited to 10 Hz … 0.49 × sample rate and is recomputed for every
    sample while the filter is on.
*/
class FilterTPT : public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Creates the stage switched off, low-pass, resonance 0.7, cutoff 1 kHz. */
    FilterTPT();

    ~FilterTPT() override = default;

    /** Records a new filter setting; safe to call from any thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Sizes the filter state for the channels and fixes the cutoff limits for the rate. */
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    /** Filters the block in place when the filter is on. On entry the control buffer holds
        the LFO's cutoff contribution in Hz; on exit the final per-sample cutoff. With
        stereoModulation, its second channel is the right channel's own. */
    void process (juce::AudioBuffer<float>& block, juce::AudioBuffer<float>& cutoffControl, bool stereoModulation = false) noexcept;

    /** Takes the changes that arrived since the preparation as if they had come before it:
        the cutoff starts at its new value instead of gliding there. Call before the first block. */
    void startFromPendingChanges() noexcept;

    /** Asks for the filter's state to be cleared before the next block; safe from any thread. */
    void requestReset() noexcept;

    /** Chooses between the fast path (the default) and the plain per-sample loop it
        replaces, which stays as the reference that it must match bit for bit. */
    void setUseFastPaths (bool shouldUseFastPaths) noexcept;

private:
    void applyPendingChanges (bool atOnce = false) noexcept;
    void applySettings() noexcept;
    void resetStates() noexcept;

    float frequency = 1000.0f;
    float quality = 0.7f;
    int filterType = 0;
    bool active = false;
    juce::dsp::StateVariableTPTFilter<float> filter;
    StateVariableCore fastFilter; // the same filter, run instead of the framework's on the fast path
    ModulatedValue cutoffControl;
    int preparedChannels = 0;
    bool useFastPaths = true;

    PendingValue<float> pendingFrequency { 1000.0f };
    PendingValue<float> pendingQuality { 0.7f };
    PendingValue<int> pendingType { 0 };
    PendingValue<bool> pendingActive { false };
    std::atomic<bool> resetRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterTPT)
};
