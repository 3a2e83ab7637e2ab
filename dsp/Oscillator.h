#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/PendingValue.h"

/**
    A low-frequency oscillator with five waveforms (sine, triangle, rising and falling saw,
    random sample-and-hold), free-running at a rate in Hz that glides exponentially over
    50 ms, or locked to a note value of the host tempo.

    Each instance listens to the four parameters of one LFO ("rate1", "waveform1",
    "sync bit", "sync bit speed" for the first, and so on). Changes from any thread take
    effect at the start of the next block. Output values lie in −1 … 1.
*/
class Oscillator : public juce::AudioProcessorValueTreeState::Listener
{
public:
    /** Creates a free-running 1 Hz sine, one cycle per beat when synced. */
    Oscillator() = default;

    ~Oscillator() override = default;

    /** Records a new rate, waveform, sync switch or note value; safe from any thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Gives the rate glide its 50 ms length for the sample rate; the phase is kept. */
    void prepare (double newSampleRate);

    /** When synced, sets the phase step from the tempo and, while the transport plays,
        re-aligns the phase to the host position; then writes numSamples values into
        every channel of the buffer. */
    void process (juce::AudioBuffer<float>& output, int numSamples,
                  double bpm, bool isPlaying, double ppqPosition) noexcept;

    /** Like process(), but for an LFO whose values nobody will hear (its amount is zero):
        the phase, the sample-and-hold draws and the last value move on exactly as in
        process(), and the buffer is left as it is. */
    void advance (int numSamples, double bpm, bool isPlaying, double ppqPosition) noexcept;

    /** Chooses between the per-block fast paths (the default) and the plain per-sample
        loop they replace, which stays as the reference that they must match bit for bit. */
    void setUseFastPaths (bool shouldUseFastPaths) noexcept { useFastPaths = shouldUseFastPaths; }

    /** Sets how far the second channel of process()'s buffer runs ahead of the first, in
        cycles (0 … 0.5); call on the audio thread, before process(). At 0 both channels
        get the same values, as before. */
    void setStereoPhase (float cycles) noexcept { stereoPhase = juce::jlimit (0.0f, 0.5f, cycles); }

    /** Seeds the sample-and-hold generator; call before processing starts. */
    void setRandomSeed (juce::int64 seed);

    /** The phase after numSteps steps of p = fractional part of (p + increment), exactly as
        that many single float steps would leave it, for 0 ≤ start ≤ 1 and
        0 ≤ increment < 1; long runs without a wrap cost one step each. */
    static float stepPhase (float start, float increment, int numSteps) noexcept;

    /** Returns the length of one synced cycle in quarter-note beats for a note-value index. */
    static float beatsPerCycleForIndex (int noteValueIndex) noexcept;

private:
    void applyPendingChanges() noexcept;
    void updateSync (double bpm, bool isPlaying, double ppqPosition) noexcept;
    float nextValue() noexcept;
    float nextStereoValue (float& right) noexcept;
    void advancePhase (float p) noexcept;
    float waveformValue (float p) const noexcept;
    bool constantIncrement (float& increment) const noexcept;

    /** The fast loop for a block with a constant phase step: valueOf (phase, previous phase,
        previous value) gives each value, written to out unless out is nullptr. */
    template <typename ValueFunction>
    void run (float* out, int numSamples, float increment, ValueFunction valueOf) noexcept;

    /** run() for both channels, the second at its phase ahead. */
    template <typename ValueFunction>
    void runStereo (float* const* channels, int numSamples, float increment, ValueFunction valueOf) noexcept;

    /** The value function of the sample-and-hold: a new draw whenever the phase wrapped. */
    auto sampleAndHold() noexcept
    {
        return [this] (float p, float previous, float held) { return previous > p ? 2.0f * random.nextFloat() - 1.0f : held; };
    }

    int waveform = 0;
    double sampleRate = 44100.0;
    float output = 0.0f;
    float phase = 0.0f;
    float previousPhase = 0.0f;
    juce::Random random;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> rateSmoother { 1.0f };
    bool synced = false;
    float beatsPerCycle = 1.0f;
    float syncIncrement = 0.0f;
    float syncPhase = 0.0f;
    bool useFastPaths = true;

    PendingValue<float> pendingRate { 1.0f };
    PendingValue<int> pendingWaveform { 0 };
    PendingValue<bool> pendingSynced { false };
    PendingValue<float> pendingBeatsPerCycle { 1.0f };

    // The second channel's lead, and the sample-and-hold's draw for the next cycle, which
    // the second channel reaches first: the first takes it when it gets there, so both
    // channels hear one sequence of draws.
    float stereoPhase = 0.0f;
    float nextDraw = 0.0f;
    bool nextDrawKnown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Oscillator)
};
