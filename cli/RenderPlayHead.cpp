/*
 * Derives time and beat position from one stored sample count, so the two agree;
 * setSamplesProcessed() replaces that count rather than adding to it.
 */
#include "cli/RenderPlayHead.h"

RenderPlayHead::RenderPlayHead (double beatsPerMinute, double sampleRateHz)
    : bpm (beatsPerMinute), sampleRate (sampleRateHz)
{
}

void RenderPlayHead::setSamplesProcessed (juce::int64 samples) noexcept
{
    samplesProcessed = samples;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> RenderPlayHead::getPosition() const
{
    PositionInfo position;
    position.setBpm (bpm);
    position.setIsPlaying (true);
    position.setTimeInSamples (samplesProcessed);
    position.setTimeInSeconds ((double) samplesProcessed / sampleRate);
    // At 120 bpm and 48000 Hz, 24000 samples are 0.5 seconds, or 1 quarter note.
    position.setPpqPosition ((double) samplesProcessed / sampleRate * bpm / 60.0);
    return position;
}
