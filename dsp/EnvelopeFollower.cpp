#include "dsp/EnvelopeFollower.h"

#include "parameters/ParameterIDs.h"

#include <cmath>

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
    const auto capacity = (size_t) std::ceil (maximumWindowSeconds * sampleRate) + 2;
    candidateValues.assign (capacity, 0.0f);
    candidateTimes.assign (capacity, 0);
    applyPendingChanges();
    updateCoefficients();
    reset();
}

void EnvelopeFollower::reset() noexcept
{
    level = 0.0f;
    first = 0;
    count = 0;
    now = 0;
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
    windowLength = juce::jlimit (1, juce::jmax (1, capacity - 1),
                                 (int) std::lround (juce::jmin (releaseSeconds / 20.0, maximumWindowSeconds) * sampleRate));

    // Per sample, the share of the distance to the target covered: 1 − e^(−1 / (τ · rate)).
    const auto coefficientFor = [this] (double seconds)
    {
        return 1.0f - std::exp (-1.0f / (float) (juce::jmax (seconds, 1.0 / sampleRate) * sampleRate));
    };

    attackCoefficient = coefficientFor ((double) attackMs * 0.001);
    releaseCoefficient = coefficientFor (releaseSeconds - (double) windowLength / sampleRate);
}

void EnvelopeFollower::process (const float* const* channels, int numChannels, int numSamples, float* levels) noexcept
{
    applyPendingChanges();

    const auto capacity = (int) candidateValues.size();

    if (capacity == 0)
        return;

    // 20 · log10 (peak) / 60 + 1, as a natural logarithm: 1 + ln (peak) / (3 · ln 10).
    constexpr float decibelsPerNeper = 0.14476482730108394f;
    constexpr float floor = 0.001f;

    for (int i = 0; i < numSamples; ++i, ++now)
    {
        // The largest magnitude over the channels; a NaN never counts as larger.
        float magnitude = 0.0f;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto m = std::abs (channels[c][i]);

            if (m > magnitude)
                magnitude = m;
        }

        // The window's running maximum: drop the candidates this one outshines, add it,
        // and drop the oldest once it has left the window.
        while (count > 0 && candidateValues[(size_t) ((first + count - 1) % capacity)] <= magnitude)
            --count;

        const auto slot = (size_t) ((first + count) % capacity);
        candidateValues[slot] = magnitude;
        candidateTimes[slot] = now;
        ++count;

        while (candidateTimes[(size_t) first] <= now - windowLength)
        {
            first = (first + 1) % capacity;
            --count;
        }

        const auto peak = candidateValues[(size_t) first];
        const auto target = peak > floor ? juce::jmin (1.0f, 1.0f + std::log (peak) * decibelsPerNeper) : 0.0f;
        level += (target > level ? attackCoefficient : releaseCoefficient) * (target - level);
        levels[i] = level;
    }
}
