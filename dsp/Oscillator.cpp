#include "dsp/Oscillator.h"

#include "parameters/ParameterIDs.h"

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

float Oscillator::waveformValue (float p) const noexcept
{
    switch (waveform)
    {
        case 0:  return std::sin (6.2831855f * p);
        case 1:  return 4.0f * std::abs (p - 0.5f) - 1.0f;
        case 2:  return 2.0f * p - 1.0f;
        case 3:  return 1.0f - 2.0f * p;
        default: return 0.0f;
    }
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
    advancePhase (p);
    return value;
}

void Oscillator::advancePhase (float p) noexcept
{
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
}

float Oscillator::nextStereoValue (float& right) noexcept
{
    // The second channel's phase is the first's plus the lead, wrapped: past the wrap it is
    // in the next cycle already, and its sample-and-hold value is the next cycle's draw.
    const auto p = phase;
    const auto ahead = p + stereoPhase;
    const auto nextCycle = ahead >= 1.0f;
    const auto q = nextCycle ? ahead - 1.0f : ahead;

    if (waveform == 4)
    {
        if (previousPhase > p)
        {
            output = nextDrawKnown ? nextDraw : 2.0f * random.nextFloat() - 1.0f;
            nextDrawKnown = false;
        }

        if (nextCycle && ! nextDrawKnown)
        {
            nextDraw = 2.0f * random.nextFloat() - 1.0f;
            nextDrawKnown = true;
        }

        right = nextCycle ? nextDraw : output;
    }
    else
    {
        output = waveformValue (p);
        right = waveformValue (q);
    }

    const auto value = output;
    advancePhase (p);
    return value;
}

void Oscillator::updateSync (double bpm, bool isPlaying, double ppqPosition) noexcept
{
    if (! synced)
        return;

    syncIncrement = (float) (bpm / 60.0 / beatsPerCycle / sampleRate);

    if (isPlaying)
    {
        // Count-ins give negative positions: keep the phase inside 0 … 1.
        auto cycles = std::fmod (ppqPosition, (double) beatsPerCycle) / beatsPerCycle;
        syncPhase = (float) (cycles < 0.0 ? cycles + 1.0 : cycles);
    }
}

bool Oscillator::constantIncrement (float& increment) const noexcept
{
    // Synced, or free with the rate not gliding, every sample advances the phase by the same
    // step, so the step is computed once for the block.
    if (synced)
        increment = syncIncrement;
    else if (rateSmoother.isSmoothing())
        return false;
    else
        increment = (float) (rateSmoother.getTargetValue() / sampleRate);

    // The fast loops wrap the phase with one subtraction, exact while a step stays below one
    // cycle and the phase inside 0 … 1 (anything else takes the plain loop).
    const auto accumulator = synced ? syncPhase : phase;
    return increment >= 0.0f && increment < 1.0f
        && accumulator >= 0.0f && accumulator <= 1.0f && phase >= 0.0f && phase <= 1.0f;
}

namespace
{
    // The fractional part of x for 0 ≤ x < 2, the same value as fractionalPart gives there.
    inline float wrapOnce (float x) noexcept
    {
        return x >= 1.0f ? x - 1.0f : x;
    }
}

template <typename ValueFunction>
void Oscillator::run (float* out, int numSamples, float increment, ValueFunction valueOf) noexcept
{
    auto p = phase;
    auto accumulator = synced ? syncPhase : phase;
    auto lastPhase = previousPhase;
    auto value = output;

    for (int i = 0; i < numSamples; ++i)
    {
        value = valueOf (p, lastPhase, value);

        if (out != nullptr)
            out[i] = value;

        lastPhase = p;
        accumulator = wrapOnce (accumulator + increment);
        p = accumulator;
    }

    output = value;
    previousPhase = lastPhase;
    phase = accumulator;

    if (synced)
        syncPhase = accumulator;
}

template <typename ValueFunction>
void Oscillator::runStereo (float* const* channels, int numSamples, float increment, ValueFunction valueOf) noexcept
{
    // run() for the first channel, each of its samples joined by the second's value at its
    // phase ahead: the same values as nextStereoValue() gives, sample by sample.
    auto* right = channels[1];
    const auto offset = stereoPhase;

    run (channels[0], numSamples, increment, [valueOf, &right, offset] (float p, float, float)
    {
        const auto ahead = p + offset;
        *right++ = valueOf (ahead >= 1.0f ? ahead - 1.0f : ahead);
        return valueOf (p);
    });
}

void Oscillator::process (juce::AudioBuffer<float>& outputBuffer, int numSamples,
                          double bpm, bool isPlaying, double ppqPosition) noexcept
{
    applyPendingChanges();
    updateSync (bpm, isPlaying, ppqPosition);

    const auto numChannels = outputBuffer.getNumChannels();
    auto* const* channels = outputBuffer.getArrayOfWritePointers();
    float increment = 0.0f;

    if (stereoPhase > 0.0f && numChannels > 1)
    {
        // With a constant phase step, the waveforms in one pass for both channels; the
        // sample-and-hold, whose draws the two channels share, sample by sample.
        if (useFastPaths && waveform != 4 && constantIncrement (increment))
        {
            switch (waveform)
            {
                case 0:  runStereo (channels, numSamples, increment, [] (float p) { return std::sin (6.2831855f * p); }); break;
                case 1:  runStereo (channels, numSamples, increment, [] (float p) { return 4.0f * std::abs (p - 0.5f) - 1.0f; }); break;
                case 2:  runStereo (channels, numSamples, increment, [] (float p) { return 2.0f * p - 1.0f; }); break;
                case 3:  runStereo (channels, numSamples, increment, [] (float p) { return 1.0f - 2.0f * p; }); break;
                default: runStereo (channels, numSamples, increment, [] (float) { return 0.0f; }); break;
            }

            return;
        }

        for (int i = 0; i < numSamples; ++i)
            channels[0][i] = nextStereoValue (channels[1][i]);

        return;
    }

    // A draw made ahead for the second channel belongs to a cycle the first now reaches alone.
    nextDrawKnown = false;

    if (useFastPaths && numChannels > 0 && constantIncrement (increment))
    {
        // One loop per waveform, chosen once per block.
        auto* out = channels[0];

        switch (waveform)
        {
            case 0:  run (out, numSamples, increment, [] (float p, float, float) { return std::sin (6.2831855f * p); }); break;
            case 1:  run (out, numSamples, increment, [] (float p, float, float) { return 4.0f * std::abs (p - 0.5f) - 1.0f; }); break;
            case 2:  run (out, numSamples, increment, [] (float p, float, float) { return 2.0f * p - 1.0f; }); break;
            case 3:  run (out, numSamples, increment, [] (float p, float, float) { return 1.0f - 2.0f * p; }); break;
            case 4:  run (out, numSamples, increment, sampleAndHold()); break;
            default: run (out, numSamples, increment, [] (float, float, float) { return 0.0f; }); break;
        }

        for (int c = 1; c < numChannels; ++c)
            juce::FloatVectorOperations::copy (channels[c], out, numSamples);

        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const auto value = nextValue();

        for (int c = 0; c < numChannels; ++c)
            channels[c][i] = value;
    }
}

void Oscillator::advance (int numSamples, double bpm, bool isPlaying, double ppqPosition) noexcept
{
    applyPendingChanges();
    updateSync (bpm, isPlaying, ppqPosition);
    nextDrawKnown = false;

    float increment = 0.0f;

    if (! useFastPaths || ! constantIncrement (increment))
    {
        for (int i = 0; i < numSamples; ++i)
            nextValue();

        return;
    }

    if (waveform == 4)
    {
        // The draws must happen at the same wraps as when heard, so the sequence stays the same.
        run (nullptr, numSamples, increment, sampleAndHold());
        return;
    }

    if (numSamples <= 0)
        return;

    // Nobody hears the values, so only two phases matter: the one of the block's last
    // sample and the one after it.
    const auto start = synced ? syncPhase : phase;
    const auto lastPhase = numSamples == 1 ? phase : stepPhase (start, increment, numSamples - 1);
    const auto next = stepPhase (numSamples == 1 ? start : lastPhase, increment, 1);

    // A later switch to the sample-and-hold starts from the last value, as if it had been heard.
    output = waveformValue (lastPhase);
    previousPhase = lastPhase;
    phase = next;

    if (synced)
        syncPhase = next;
}

float Oscillator::stepPhase (float start, float increment, int numSteps) noexcept
{
    auto p = start;

    while (numSteps > 0)
    {
        const auto next = p + increment;

        // A wrap, a phase below the step or at zero: one plain step.
        if (next >= 1.0f || p < increment || p <= 0.0f)
        {
            p = wrapOnce (next);
            --numSteps;
            continue;
        }

        // p lies in [low, 2 low), where floats are multiples of one unit. p + increment
        // rounds to a multiple of that unit, and as long as the sums stay below 2 low each
        // rounds the same way, so the phase grows by the same exact step every time: those
        // steps are taken at once. The exceptions take plain steps: a step that leaves the
        // range, and an increment halfway between two units (then rounding to even
        // alternates).
        int exponent = 0;
        std::frexp (p, &exponent);
        const auto low = std::ldexp (1.0, exponent - 1);
        const auto unit = std::ldexp (1.0, exponent - 24);
        const auto step = (double) next - (double) p;

        if ((double) next >= 2.0 * low || std::fmod ((double) increment, unit) * 2.0 == unit)
        {
            p = next;
            --numSteps;
            continue;
        }

        if (step == 0.0)
            return p;

        const auto unitsLeft = (juce::int64) ((2.0 * low - (double) p) / unit);
        const auto unitsPerStep = (juce::int64) (step / unit);
        const auto steps = juce::jmin ((juce::int64) numSteps, (unitsLeft - 1) / unitsPerStep);
        p = (float) ((double) p + (double) steps * step);
        numSteps -= (int) steps;
    }

    return p;
}
