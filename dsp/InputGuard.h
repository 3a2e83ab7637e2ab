#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    Keeps whatever a host or an upstream plugin hands over from poisoning the signal path:
    a NaN or an infinity becomes silence, and a finite sample is limited to
    ±maximumMagnitude (+120 dB over full scale).

    With that limit every stage behind it (the crusher at 48 bits, the filter at its highest
    resonance, the gains at +24 dB) stays finite, so no state can turn non-finite and stick.
    Ordinary audio never reaches the limit and passes bit for bit: the block is only scanned,
    and rewritten only when something is out of bounds.
*/
class InputGuard
{
public:
    /** The largest magnitude passed on; larger finite samples are limited to it. */
    static constexpr float maximumMagnitude = 1.0e6f;

    /** Makes the first numSamples samples of every channel safe, in place.
        Returns true when anything had to be changed. */
    static bool process (juce::AudioBuffer<float>& block, int numSamples) noexcept;

    /** Returns true when every sample is finite and within ±maximumMagnitude. */
    static bool isSafe (const float* samples, int numSamples) noexcept;

    /** The safe value for one sample: 0 for NaN and ±infinity, otherwise limited. */
    static float makeSafe (float sample) noexcept;
};
