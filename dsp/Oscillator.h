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

    /** Seeds the sample-and-hold generator; call before processing starts. */
    void setRandomSeed (juce::int64 seed);

    /** Returns the length of one synced cycle in quarter-note beats for a note-value index. */
    static float beatsPerCycleForIndex (int noteValueIndex) noexcept;

private:
    void applyPendingChanges() noexcept;
    float nextValue() noexcept;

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

    PendingValue<float> pendingRate { 1.0f };
    PendingValue<int> pendingWaveform { 0 };
    PendingValue<bool> pendingSynced { false };
    PendingValue<float> pendingBeatsPerCycle { 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Oscillator)
};
