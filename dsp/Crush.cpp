#include "dsp/Crush.h"

#include "dsp/Quantiser.h"
#include "parameters/ParameterIDs.h"

#include <cmath>
#include <utility>

void Crush::parameterChanged (const juce::String& parameterID, float newValue)
{
    // A value that is not a number (a host's broken automation) is not a setting: keep the last.
    if (! std::isfinite (newValue))
        return;

    if (parameterID == ParameterIDs::rate)
        pendingRate.set (juce::roundToInt (newValue));

    if (parameterID == ParameterIDs::bits)
        pendingBits.set (newValue);

    if (parameterID == ParameterIDs::antialiasDepth)
        pendingAntialiasDepth.set (newValue >= 0.5f);

    if (parameterID == ParameterIDs::spread)
        pendingSpread.set (newValue);

    if (parameterID == ParameterIDs::bias)
        pendingBias.set (newValue);

    converter.parameterChanged (parameterID, newValue);
}

void Crush::applyPendingChanges (bool atOnce) noexcept
{
    const auto setBase = [atOnce] (ModulatedValue& control, float value)
    {
        if (atOnce)
            control.setBaseAtOnce (value);
        else
            control.setBase (value);
    };

    // Every "Rate" notification restarts the hold periods, even with an unchanged value.
    if (pendingRate.take (rate))
    {
        setBase (rateControl, (float) rate);
        std::fill (std::begin (holdCounter), std::end (holdCounter), 0);
    }

    if (pendingBits.take (bits))
        setBase (bitsControl, bits);

    auto newAntialiasDepth = antialiasDepth;

    if (pendingAntialiasDepth.take (newAntialiasDepth) && newAntialiasDepth != antialiasDepth)
    {
        antialiasDepth = newAntialiasDepth;
        quantiserInputKnown = false;
    }

    float newSpread = 0.0f;

    if (pendingSpread.take (newSpread))
        spreadFactor = 1.0f + 0.5f * juce::jlimit (0.0f, 100.0f, newSpread) / 100.0f;

    if (pendingBias.take (bias))
    {
        bias = juce::jlimit (-1.0f, 1.0f, bias);
        biasFactor = exp2f (bias);
        gridSteps = -1.0f;
        dcBlocker.setEnabled (bias != 0.0f);
    }

    converter.setWidth (spreadFactor, bias);
}

void Crush::prepare (double newSampleRate, int maximumBlockSize)
{
    converter.prepare (newSampleRate, maximumBlockSize);

    // Changes that arrived before the first preparation are taken at once, without a glide.
    applyPendingChanges();

    sampleRate = newSampleRate;
    dcBlocker.prepare (sampleRate);
    bitsControl.prepare (sampleRate);
    rateControl.prepare (sampleRate);
    bitsControl.setBase (bits);
    rateControl.setBase ((float) rate);
}

void Crush::startFromPendingChanges() noexcept
{
    applyPendingChanges (true);
    converter.takeChanges (true);
}

void Crush::setRandomSeed (juce::int64 seed)
{
    converter.setRandomSeed (seed);
}

void Crush::setUseFastPaths (bool shouldUseFastPaths) noexcept
{
    useFastPaths = shouldUseFastPaths;
    converter.setUseFastPaths (shouldUseFastPaths);
    bitsControl.setUseFastPaths (shouldUseFastPaths);
    rateControl.setUseFastPaths (shouldUseFastPaths);
}

void Crush::process (juce::AudioBuffer<float>& block,
                     juce::AudioBuffer<float>& bitDepthControl,
                     juce::AudioBuffer<float>& holdLengthControl,
                     bool stereoBits, bool stereoHold) noexcept
{
    applyPendingChanges();

    const auto numSamples = block.getNumSamples();
    const auto numChannels = juce::jmin (block.getNumChannels(), maximumChannels);

    const auto converting = converter.takeChanges();

    // The converter keeps its own quantiser inputs, in its curve's terms.
    if (wasConverting && ! converting)
        quantiserInputKnown = false;

    wasConverting = converting;

    // The right channel's controls are its own only while its LFOs run ahead of the left's.
    const auto bitChannels = stereoBits && numChannels > 1 ? 2 : 1;
    const auto holdChannels = stereoHold && numChannels > 1 ? 2 : 1;
    const float* const bitDepth[maximumChannels] { bitDepthControl.getReadPointer (0), bitDepthControl.getReadPointer (bitChannels - 1) };
    const float* const holdLength[maximumChannels] { holdLengthControl.getReadPointer (0), holdLengthControl.getReadPointer (holdChannels - 1) };

    if (converting)
        converter.storeHoldModulation (holdLength, numSamples);

    const auto bitDepthConstant = bitsControl.apply (bitDepthControl, numSamples, bitChannels);
    const auto holdLengthConstant = rateControl.apply (holdLengthControl, numSamples, holdChannels);

    float* channelData[maximumChannels] {};

    for (int c = 0; c < numChannels; ++c)
        channelData[c] = block.getWritePointer (c);

    if (antialiasDepth && ! quantiserInputKnown && ! converting && numSamples > 0)
    {
        for (int c = 0; c < numChannels; ++c)
            quantiserInput[c] = channelData[c][0];

        quantiserInputKnown = true;
    }

    reduceBlock (channelData, numChannels, numSamples, bitDepth, holdLength, converting, bitDepthConstant && holdLengthConstant);

    // The uneven quantiser's offset (and the input's, while bias is on) stays out of the output.
    dcBlocker.process (channelData, numChannels, numSamples);
}

void Crush::reduceBlock (float* const* channelData, int numChannels, int numSamples,
                         const float* const* bitDepth, const float* const* holdLength, bool converting, bool settled) noexcept
{
    if (converting)
    {
        converter.process (channelData, numChannels, numSamples, bitDepth, holdLength, heldSample, holdCounter);
        return;
    }

    // Settled controls (no glide, no LFO): the step and the hold length are the same for
    // the whole block, so each channel is reduced on its own in one pass.
    if (useFastPaths && settled)
    {
        // One depth for both channels unless the right one's LFO runs ahead.
        const auto sharedSteps = exp2f (bitDepth[0][0]);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto steps = c == 0 || bitDepth[1] == bitDepth[0] ? sharedSteps : exp2f (bitDepth[c][0]);
            const auto stepSize = 1.0f / steps;
            const auto hold = holdFor (c, holdLength[c][0]);

            if (hold > 1)
                reduceAndHold (c, channelData[c], numSamples, hold, steps, stepSize);
            else if (bias != 0.0f && antialiasDepth)
                Quantiser::quantiseBlockBetween (channelData[c], numSamples, quantiserInput[c], gridFor (steps));
            else if (bias != 0.0f)
                Quantiser::quantiseBlock (channelData[c], numSamples, gridFor (steps));
            else if (antialiasDepth)
                Quantiser::quantiseBlockBetween (channelData[c], numSamples, quantiserInput[c], steps, stepSize);
            else
                Quantiser::quantiseBlock (channelData[c], numSamples, steps, stepSize);
        }

        return;
    }

    if (useFastPaths)
    {
        reduceModulated (channelData, numChannels, numSamples, bitDepth, holdLength);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const auto steps = exp2f (bitDepth[c][i]);
            const auto stepSize = 1.0f / steps;
            const auto hold = holdFor (c, holdLength[c][i]);

            if (hold > 1)
            {
                holdCounter[c] = (holdCounter[c] + 1) % hold;

                if (holdCounter[c] == 0)
                    heldSample[c] = reduce (c, channelData[c][i], steps, stepSize);

                channelData[c][i] = heldSample[c];
            }
            else
            {
                channelData[c][i] = reduce (c, channelData[c][i], steps, stepSize);
            }
        }
    }
}

const Quantiser::Grid& Crush::gridFor (float steps) noexcept
{
    // 2^(bits ± bias): the two halves' steps, worked out only where the depth moved.
    if (steps != gridSteps)
    {
        gridSteps = steps;
        grid = Quantiser::Grid::of (steps * biasFactor, steps / biasFactor);
    }

    return grid;
}

float Crush::reduceUneven (int channel, float x, float steps) noexcept
{
    const auto& uneven = gridFor (steps);

    if (! antialiasDepth)
        return uneven.reduce (x);

    const auto previous = std::exchange (quantiserInput[channel], x);
    return Quantiser::quantiseBetween (x, previous, uneven);
}

float Crush::reduce (int channel, float x, float steps, float stepSize) noexcept
{
    // The uneven quantiser out of line, so that the even one stays small enough to be
    // inlined into the hold's loops.
    if (bias != 0.0f)
        return reduceUneven (channel, x, steps);

    if (! antialiasDepth)
        return Quantiser::quantise (x, steps, stepSize);

    const auto previous = std::exchange (quantiserInput[channel], x);
    return Quantiser::quantiseBetween (x, previous, steps, stepSize);
}

void Crush::reduceModulated (float* const* channelData, int numChannels, int numSamples,
                             const float* const* bitDepth, const float* const* holdLength) noexcept
{
    // The plain loop below with its costly steps done only where their inputs change: the
    // power of two and its reciprocal when the bit depth moved (and only for samples that
    // are reduced: between two taken samples of a hold, the depth is not needed), the modulo
    // when the hold length did (otherwise the counter is below the hold and simply counts
    // on). Held samples are reduced only when they are taken. The right channel has its
    // own depth only while its LFOs run ahead; otherwise both share one.
    const auto depths = bitDepth[1] != bitDepth[0] && numChannels > 1 ? 2 : 1;
    float bitDepthNow[maximumChannels] { bitDepth[0][0], bitDepth[depths - 1][0] };
    float steps[maximumChannels] { exp2f (bitDepthNow[0]), exp2f (bitDepthNow[1]) };
    float stepSize[maximumChannels] { 1.0f / steps[0], 1.0f / steps[1] };
    int previousHolds[maximumChannels] { -1, -1 };

    auto stepsAt = [&] (int d, int i)
    {
        if (bitDepth[d][i] != bitDepthNow[d])
        {
            bitDepthNow[d] = bitDepth[d][i];
            steps[d] = exp2f (bitDepthNow[d]);
            stepSize[d] = 1.0f / steps[d];
        }
    };

    // Locals, so that writing the samples cannot make the compiler reload them.
    int counters[maximumChannels] { holdCounter[0], holdCounter[1] };
    float held[maximumChannels] { heldSample[0], heldSample[1] };

    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const auto hold = holdFor (c, holdLength[c][i]);
            const auto sameHold = hold == previousHolds[c];
            const auto d = depths > 1 ? c : 0;
            previousHolds[c] = hold;
            auto& sample = channelData[c][i];

            if (hold <= 1)
            {
                stepsAt (d, i);
                sample = reduce (c, sample, steps[d], stepSize[d]);
                continue;
            }

            const auto next = counters[c] + 1;
            counters[c] = sameHold ? (next == hold ? 0 : next) : next % hold;

            if (counters[c] == 0)
            {
                stepsAt (d, i);
                held[c] = reduce (c, sample, steps[d], stepSize[d]);
            }

            sample = held[c];
        }
    }

    std::copy (std::begin (counters), std::end (counters), std::begin (holdCounter));
    std::copy (std::begin (held), std::end (held), std::begin (heldSample));
}

void Crush::reduceAndHold (int channel, float* samples, int numSamples, int hold, float steps, float stepSize) noexcept
{
    // The counter steps (counter + 1) mod hold per sample and takes a new value where it
    // reaches 0: with a constant hold those places are every hold-th sample, so the block
    // is a run of the old held value and then whole runs, each from one reduced sample.
    auto counter = holdCounter[channel] % hold;
    auto held = heldSample[channel];
    auto runStart = 0;

    for (auto next = hold - 1 - counter; next < numSamples; next += hold)
    {
        std::fill (samples + runStart, samples + next, held);
        held = reduce (channel, samples[next], steps, stepSize);
        samples[next] = held;
        runStart = next + 1;
    }

    std::fill (samples + runStart, samples + numSamples, held);
    holdCounter[channel] = (int) ((counter + (juce::int64) numSamples) % hold);
    heldSample[channel] = held;
}
