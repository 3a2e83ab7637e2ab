#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    A high-pass at about 5 Hz for two channels that can be switched on and off without a
    click: it takes the signal's slowly moving mean away, so that an offset made by an
    uneven quantiser never reaches the output.

    The mean is followed once per run of 128 samples (a first-order low-pass at 5 Hz fed
    with each run's average), and what is taken away moves in a straight line from the
    mean before the last run to the mean after it. A one-pole filter's chain of dependent
    steps per sample would cost as much as the rest of the crusher; this costs a sum and a
    subtraction per sample, both of which run on several samples at a time. The runs lie
    on a fixed grid, whatever the host's block sizes, and the sums are kept in eight
    partial sums by place in the run, so the output does not depend on how the stream is
    cut into blocks. Taking away a mean about a run late lowers the corner a little (to
    about 4.5 Hz at 48 kHz); DC is removed exactly.

    Switched on, it starts from a mean of zero and learns the offset within about a tenth
    of a second; switched off, what it takes away fades out over 50 ms, after which
    process() leaves the signal untouched.
*/
class DcBlocker
{
public:
    /** Sets the coefficient and the fade for the sample rate and forgets the means. */
    void prepare (double sampleRate) noexcept;

    /** Switches on (from a mean of zero) or off (fading over 50 ms). */
    void setEnabled (bool shouldBeEnabled) noexcept;

    /** True while it changes the signal: switched on, or still fading out. */
    bool isActive() const noexcept { return enabled || fade > 0.0f; }

    /** Filters up to two channels in place; does nothing while inactive. */
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    /** The corner frequency in Hz. */
    static constexpr double cornerHz = 5.0;

    /** The number of samples in each run whose average the mean follows. */
    static constexpr int runLength = 128;

private:
    struct Channel
    {
        float partialSums[8] {};
        float before = 0.0f, after = 0.0f;
    };

    void forget() noexcept;
    void processChannel (Channel& channel, float* samples, int numSamples, int position) noexcept;
    void endRun (Channel& channel) const noexcept;

    float decay = 0.0f;
    float fadeStep = 1.0f, fade = 0.0f;
    bool enabled = false;
    int position = 0;
    Channel channelStates[2];
};
