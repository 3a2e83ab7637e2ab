#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The transport an offline render shows the processor: a fixed tempo, always playing,
    its position in quarter notes following the samples processed so far.
*/
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    /** Creates a playing transport at the given tempo and sample rate, at position 0. */
    RenderPlayHead (double beatsPerMinute, double sampleRateHz);

    /** Moves the position to the start of the next block. */
    void setSamplesProcessed (juce::int64 samples) noexcept;

    /** Returns tempo, play state and position. */
    juce::Optional<PositionInfo> getPosition() const override;

private:
    double bpm;
    double sampleRate;
    juce::int64 samplesProcessed = 0;
};
