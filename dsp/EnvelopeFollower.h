#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/PendingValue.h"

#include <array>
#include <vector>

/**
    How loud its source is, per sample: 0 at −60 dBFS and below, 1 at 0 dBFS, in decibels
    between.

    A peak detector: the largest magnitude of all the source's channels over a short window,
    so that a waveform's own zero crossings do not count as quiet moments; then that peak in
    decibels, mapped to 0 … 1, and smoothed by one pole that rises with the attack time and
    falls with the release time. Both are time constants: the level covers 63 % of a step
    in that time. The window is a twentieth of the release, in whole steps rounded up (about
    20 ms at most): it holds a peak that long after the sound stops, so its length is taken
    out of the release's pole, and the release as a whole keeps to its setting.

    The work goes by steps of 16 samples: the window slides by whole steps, and the peak (and
    so the logarithm) is found once per step. A louder sound takes effect from each sample
    that is louder than all before it in the window, a quieter one from the start of the
    step; in between, the pole's path is worked out in closed form from where it started.
    So the attack starts on the sample and the release within a step, which keeps both
    within a few per cent of their times, and the levels do not depend on the lengths of the
    blocks the input comes in. Silence does not move the steps on: they start again with
    the sound that ends it, so the same sound after silence gives the same levels, however
    long the follower ran before.

    Listens to "follow_attack" and "follow_release"; changes from any thread take effect at
    the start of the next block. Non-finite samples count as silence (NaN) or full scale
    (infinity): the level stays finite whatever comes in.
*/
class EnvelopeFollower : public juce::AudioProcessorValueTreeState::Listener
{
public:
    EnvelopeFollower() = default;
    ~EnvelopeFollower() override = default;

    /** Records a new attack or release time, in milliseconds; safe from any thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Sizes the peak window for the sample rate and starts from silence. */
    void prepare (double newSampleRate);

    /** Forgets what it heard: the level is 0 and the window empty. */
    void reset() noexcept;

    /** Writes the level after each of the numSamples samples into levels. With no channels
        the source is silence. */
    void process (const float* const* channels, int numChannels, int numSamples, float* levels) noexcept;

    /** The level after the last sample processed. */
    float getLevel() const noexcept { return level; }

    /** The longest peak window. */
    static constexpr double maximumWindowSeconds = 0.02;

    /** The samples of one step. */
    static constexpr int stepLength = 16;

private:
    void applyPendingChanges() noexcept;
    void updateCoefficients() noexcept;
    void endStep() noexcept;
    static bool isSilent (const float* const* channels, int numChannels, int index) noexcept;
    void startSegment (int position, float newTarget) noexcept;
    void glide (float* levels, int from, int to) noexcept;

    PendingValue<float> pendingAttack { 5.0f };
    PendingValue<float> pendingRelease { 150.0f };
    float attackMs = 5.0f, releaseMs = 150.0f;
    double sampleRate = 44100.0;

    // The share of the way to the target left after 1 … stepLength samples, rising and falling.
    std::array<float, stepLength + 1> attackRemains {}, releaseRemains {};
    float level = 0.0f, target = 0.0f, peak = 0.0f;

    // Where the level's present path began: its level then, and its place in the step.
    float anchorLevel = 0.0f;
    int anchorPosition = 0;

    // The running maximum of the window, by steps: candidates in falling order of magnitude,
    // each with the step it came in, in a ring that never grows past the window's length.
    std::vector<float> candidateValues;
    std::vector<juce::int64> candidateSteps;
    int first = 0, count = 0, windowSteps = 1;
    juce::int64 step = 0;

    // The step under way: its loudest sample so far, and where it stands.
    float stepPeak = 0.0f;
    int stepFilled = 0;

    // Silence since the window emptied: the steps wait for the next sound.
    bool idle = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeFollower)
};
