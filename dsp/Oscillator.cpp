#include "dsp/Oscillator.h"

#include "processor/ParameterIDs.h"

#include <cmath>

namespace
{
    bool isOneOf (const juce::String& id, const char* a, const char* b, const char* c)
    {
        return id == a || id == b || id == c;
    }

    float fractionalPart (float x) noexcept
    {
        return x - (float) (int) x;
    }
}

float Oscillator::beatsPerCycleForIndex (int noteValueIndex) noexcept
{
    // "1", "1/2", "1/4", "1/8", "1/16", "3/2", "3/4", "3/8", "3/16" in whole notes.
    static constexpr float wholeNotes[] { 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 1.5f, 0.75f, 0.375f, 0.1875f };
    return 4.0f * wholeNotes[juce::jlimit (0, (int) std::size (wholeNotes) - 1, noteValueIndex)];
}

void Oscillator::parameterChanged (const juce::String& parameterID, float newValue)
{
    // A value that is not a number (a host's broken automation) is not a setting: keep the last.
    if (! std::isfinite (newValue))
        return;

    if (isOneOf (parameterID, ParameterIDs::rate1, ParameterIDs::rate2, ParameterIDs::rate3))
        pendingRate.set (newValue);

    if (isOneOf (parameterID, ParameterIDs::waveform1, ParameterIDs::waveform2, ParameterIDs::waveform3))
        pendingWaveform.set (juce::roundToInt (newValue));

    if (isOneOf (parameterID, ParameterIDs::syncBit, ParameterIDs::syncRate, ParameterIDs::syncFilter))
        pendingSynced.set (newValue > 0.5f);

    if (isOneOf (parameterID, ParameterIDs::syncBitSpeed, ParameterIDs::syncRateSpeed, ParameterIDs::syncFilterFreqSpeed))
        pendingBeatsPerCycle.set (beatsPerCycleForIndex (juce::roundToInt (newValue)));
}

void Oscillator::applyPendingChanges() noexcept
{
    float rate = 0.0f;

    if (pendingRate.take (rate))
        rateSmoother.setTargetValue (rate);

    pendingWaveform.take (waveform);
    pendingSynced.take (synced);
    pendingBeatsPerCycle.take (beatsPerCycle);
}

void Oscillator::prepare (double newSampleRate)
{
    // A rate set before the first preparation is taken at once, without a glide.
    applyPendingChanges();

    sampleRate = newSampleRate;
    rateSmoother.reset (sampleRate, 0.05);
}

void Oscillator::setRandomSeed (juce::int64 seed)
{
    random.setSeed (seed);
}

float Oscillator::nextValue() noexcept
{
    const auto p = phase;
    float value = 0.0f;

    switch (waveform)
    {
        case 0:  value = std::sin (6.2831855f * p); break;
        case 1:  value = 4.0f * std::abs (p - 0.5f) - 1.0f; break;
        case 2:  value = 2.0f * p - 1.0f; break;
        case 3:  value = 1.0f - 2.0f * p; break;
        case 4:  value = previousPhase > p ? 2.0f * random.nextFloat() - 1.0f : output; break;
        default: break;
    }

    output = value;
    previousPhase = p;

    if (synced)
    {
        syncPhase = fractionalPart (syncPhase + syncIncrement);
        phase = syncPhase;
    }
    else
    {
        const auto rateHz = rateSmoother.getNextValue();
        phase = fractionalPart (p + (float) (rateHz / sampleRate));
    }

    return value;
}

void Oscillator::process (juce::AudioBuffer<float>& outputBuffer, int numSamples,
                          double bpm, bool isPlaying, double ppqPosition) noexcept
{
    applyPendingChanges();

    if (synced)
    {
        syncIncrement = (float) (bpm / 60.0 / beatsPerCycle / sampleRate);

        if (isPlaying)
        {
            // Count-ins give negative positions: keep the phase inside 0 … 1.
            auto cycles = std::fmod (ppqPosition, (double) beatsPerCycle) / beatsPerCycle;
            syncPhase = (float) (cycles < 0.0 ? cycles + 1.0 : cycles);
        }
    }

    const auto numChannels = outputBuffer.getNumChannels();
    auto* const* channels = outputBuffer.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto value = nextValue();

        for (int c = 0; c < numChannels; ++c)
            channels[c][i] = value;
    }
}
