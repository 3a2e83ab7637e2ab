#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    A first-order high-pass at 5 Hz for two channels that can be switched on and off
    without a click: it takes the signal's slowly moving mean away, so that an offset made
    by an uneven quantiser never reaches the output.

    Switched on, it starts from a mean of zero and learns the offset within about a tenth
    of a second; switched off, the mean it takes away fades out over 50 ms, after which
    process() leaves the signal untouched. The mean is y = a m + (1 − a) x; runs of four
    samples are worked out from the mean before them, so that one multiply and one add wait
    for each other per four samples instead of per sample. The results are those of the
    sample-by-sample recursion within a few units of the last place.
*/
class DcBlocker
{
public:
    /** Sets the coefficient and the fade for the sample rate and forgets the means. */
    void prepare (double sampleRate) noexcept;

    /** Switches on (at once, from a mean of zero) or off (fading over 50 ms). */
    void setEnabled (bool shouldBeEnabled) noexcept;

    /** True while it changes the signal: switched on, or still fading out. */
    bool isActive() const noexcept { return enabled || fade > 0.0f; }

    /** Filters up to two channels in place; does nothing while inactive. */
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    /** The corner frequency in Hz. */
    static constexpr double cornerHz = 5.0;

private:
    void processSettled (float* samples, int numSamples, float& mean) const noexcept;

    float decay = 0.0f, gain = 0.0f, fadeStep = 1.0f;
    float fade = 0.0f;
    bool enabled = false;
    float means[2] {};
};
