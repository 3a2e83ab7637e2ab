#include "dsp/EnvelopeFollower.h"

#include "parameters/ParameterIDs.h"

#include <cmath>

namespace
{
    /** The level of a peak: 20 · log10 (peak) / 60 + 1, from 0 (−60 dBFS) to 1 (0 dBFS). */
    float levelOf (float peak) noexcept
    {
        // As a natural logarithm: 1 + ln (peak) / (3 · ln 10).
        constexpr float decibelsPerNeper = 0.14476482730108394f;
        return peak > 0.001f ? juce::jmin (1.0f, 1.0f + std::log (peak) * decibelsPerNeper) : 0.0f;
    }
}

void EnvelopeFollower::parameterChanged (const juce::String& parameterID, float newValue)
{
    // A value that is not a number (a host's broken automation) is not a setting: keep the last.
    if (! std::isfinite (newValue) || newValue <= 0.0f)
        return;

    if (parameterID == ParameterIDs::followAttack)
        pendingAttack.set (newValue);

    if (parameterID == ParameterIDs::followRelease)
        pendingRelease.set (newValue);
}

void EnvelopeFollower::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // A power of two, so that a position in the ring is a mask away.
    const auto capacity = (size_t) juce::nextPowerOfTwo ((int) std::ceil (maximumWindowSeconds * sampleRate / stepLength) + 2);
    candidateValues.assign (capacity, 0.0f);
    candidateSteps.assign (capacity, 0);
    applyPendingChanges();
    updateCoefficients();
    reset();
}

void EnvelopeFollower::reset() noexcept
{
    level = 0.0f;
    target = 0.0f;
    anchorLevel = 0.0f;
    anchorPosition = 0;
    peak = 0.0f;
    first = 0;
    count = 0;
    step = 0;
    stepPeak = 0.0f;
    stepFilled = 0;
    idle = true;
}

void EnvelopeFollower::applyPendingChanges() noexcept
{
    auto changed = pendingAttack.take (attackMs);
    changed = pendingRelease.take (releaseMs) || changed;

    if (changed)
        updateCoefficients();
}

void EnvelopeFollower::updateCoefficients() noexcept
{
    const auto capacity = (int) candidateValues.size();
    const auto releaseSeconds = (double) releaseMs * 0.001;
    const auto windowSamples = juce::jmin (releaseSeconds / 20.0, maximumWindowSeconds) * sampleRate;
    windowSteps = juce::jlimit (1, juce::jmax (1, capacity - 1), (int) std::ceil (windowSamples / stepLength));

    // Per sample the level covers 1 − e^(−1 / (τ · rate)) of the way; e^(−n / (τ · rate))
    // is left after n samples. The window holds a peak for its length: the release's pole
    // is that much shorter.
    const auto fillRemains = [this] (std::array<float, stepLength + 1>& remains, double seconds)
    {
        const auto samples = (float) (juce::jmax (seconds, 1.0 / sampleRate) * sampleRate);

        for (int n = 0; n <= stepLength; ++n)
            remains[(size_t) n] = std::exp (-(float) n / samples);
    };

    fillRemains (attackRemains, (double) attackMs * 0.001);
    fillRemains (releaseRemains, releaseSeconds - (double) (windowSteps * stepLength) / sampleRate);
}

bool EnvelopeFollower::isSilent (const float* const* channels, int numChannels, int index) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        if (channels[c][index] != 0.0f)
            return false;

    return true;
}

void EnvelopeFollower::startSegment (int position, float newTarget) noexcept
{
    anchorLevel = level;
    anchorPosition = position;
    target = newTarget;
}

void EnvelopeFollower::glide (float* levels, int from, int to) noexcept
{
    // Towards a fixed target the pole never overshoots, so it rises or falls all the way:
    // n samples into a segment, level = target + (level at its start − target) · remains (n).
    // Each level is worked out from the segment's start, never from the block's, so that the
    // same input gives the same levels in blocks of any length.
    if (from >= to)
        return;

    const auto& remains = target > anchorLevel ? attackRemains : releaseRemains;
    const auto distance = anchorLevel - target;
    const auto offset = stepFilled - anchorPosition + 1;

    for (int i = from; i < to; ++i)
        levels[i] = target + distance * remains[(size_t) (offset + i - from)];

    level = levels[to - 1];
}

void EnvelopeFollower::endStep() noexcept
{
    // The window's running maximum, by steps: drop the candidates this step outshines, add
    // it, and drop the oldest once it has left the window.
    const auto mask = (int) candidateValues.size() - 1;

    while (count > 0 && candidateValues[(size_t) ((first + count - 1) & mask)] <= stepPeak)
        --count;

    const auto slot = (size_t) ((first + count) & mask);
    candidateValues[slot] = stepPeak;
    candidateSteps[slot] = step;
    ++count;

    if (candidateSteps[(size_t) first] <= step - windowSteps)
    {
        first = (first + 1) & mask;
        --count;
    }

    ++step;
    stepPeak = 0.0f;
    stepFilled = 0;
}

void EnvelopeFollower::process (const float* const* channels, int numChannels, int numSamples, float* levels) noexcept
{
    applyPendingChanges();

    if (candidateValues.empty())
        return;

    for (int start = 0; start < numSamples;)
    {
        if (idle)
        {
            // After silence the steps start again with the next sound, wherever the blocks
            // and whatever came long before: a host that ran the plugin for a while first
            // gives the same levels as the renderer, to the bit.
            while (start < numSamples && isSilent (channels, numChannels, start))
                levels[start++] = 0.0f;

            if (start == numSamples)
                break;

            idle = false;
        }

        const auto length = juce::jmin (stepLength - stepFilled, numSamples - start);

        if (stepFilled == 0)
            startSegment (0, target);

        // The loudest sample of this piece of the step.
        auto piecePeak = 0.0f;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* samples = channels[c] + start;
            const auto range = juce::FloatVectorOperations::findMinAndMax (samples, length);

            if (! std::isnan (range.getStart()) && ! std::isnan (range.getEnd()))
            {
                piecePeak = juce::jmax (piecePeak, -range.getStart(), range.getEnd());
            }
            else
            {
                // The vector search may let a NaN stand for its lane: go through this one by one.
                for (int i = 0; i < length; ++i)
                    if (const auto m = std::abs (samples[i]); m > piecePeak)
                        piecePeak = m;
            }
        }

        if (piecePeak > peak)
        {
            // Louder than the peak held: from each sample that is louder than all before it,
            // the level heads for that sample's level (a NaN is never louder).
            int from = 0;

            for (int i = 0; i < length; ++i)
            {
                auto loudest = 0.0f;

                for (int c = 0; c < numChannels; ++c)
                    if (const auto m = std::abs (channels[c][start + i]); m > loudest)
                        loudest = m;

                if (loudest > peak)
                {
                    glide (levels + start, from, i);
                    stepFilled += i - from;
                    from = i;
                    peak = loudest;
                    startSegment (stepFilled, levelOf (peak));
                }
            }

            glide (levels + start, from, length);
            stepFilled += length - from;
        }
        else
        {
            glide (levels + start, 0, length);
            stepFilled += length;
        }

        stepPeak = juce::jmax (stepPeak, piecePeak);
        start += length;

        if (stepFilled == stepLength)
        {
            endStep();

            // A peak that has left the window lets the level fall from the next step on.
            if (const auto held = candidateValues[(size_t) first]; held != peak)
            {
                peak = held;
                target = levelOf (peak);
            }

            // Nothing heard in the window and the level all but 0 (a millionth, far below
            // any audible move): silence from here on.
            if (peak == 0.0f && level < 1.0e-6f)
            {
                level = 0.0f;
                idle = true;
            }
        }
    }
}
