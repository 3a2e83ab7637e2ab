#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/PendingValue.h"

/**
    The equal-power dry/wet mix: keeps a copy of the block before processing and, after
    processing, mixes it back in at √(1 − mix) while the processed signal gets √mix.

    A change of "drywet" is taken at the start of the next block and cross-fades linearly
    over exactly that block, from the gains last heard to the new ones. A modulation of the
    mix (the envelope follower's) is added to it, limited to 0 … 1, and fades the same way.
*/
class DryWetter : public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Creates the mix at 0.5 (both gains −3 dB). */
    DryWetter();

    ~DryWetter() override = default;

    /** Records a new "drywet" value; safe to call from any thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Sizes the dry copy for two channels of the given block length. */
    void prepare (int maximumBlockSize);

    /** Frees the dry copy. */
    void release();

    /** Copies every channel of the block into the dry copy. */
    void storeDry (const juce::AudioBuffer<float>& block) noexcept;

    /** Takes a mix set since the preparation as the starting one: before anything has
        played there is nothing to fade from, so the first block plays at its gains. */
    void startFromPendingChange() noexcept;

    /** Sets what is added to the mix from the next mix() on; the audio thread's. */
    void setModulation (float mixOffset) noexcept;

    /** Mixes the dry copy into the processed block, in place. */
    void mix (juce::AudioBuffer<float>& block) noexcept;

private:
    void applyPendingChanges() noexcept;
    void setGainsFor (float mixValue) noexcept;

    juce::AudioBuffer<float> dryBuffer;
    float dryGain;
    float previousDryGain;
    float wetGain;
    float previousWetGain;
    bool gainsChanged = true;
    float baseMix = 0.5f, modulation = 0.0f;
    bool modulationChanged = false;

    PendingValue<float> pendingMix { 0.5f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DryWetter)
};
