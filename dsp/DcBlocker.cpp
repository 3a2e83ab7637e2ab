#include "dsp/DcBlocker.h"

#include <cmath>

void DcBlocker::prepare (double sampleRate) noexcept
{
    decay = (float) std::exp (-juce::MathConstants<double>::twoPi * cornerHz / sampleRate);
    gain = 1.0f - decay;
    fadeStep = (float) (1.0 / (0.05 * sampleRate));
    fade = enabled ? 1.0f : 0.0f;
    means[0] = means[1] = 0.0f;
}

void DcBlocker::setEnabled (bool shouldBeEnabled) noexcept
{
    if (shouldBeEnabled && ! enabled && fade <= 0.0f)
        means[0] = means[1] = 0.0f;

    enabled = shouldBeEnabled;

    // Back on while fading out: the mean is still being learnt, take it away in full again.
    if (enabled)
        fade = 1.0f;
}

void DcBlocker::processSettled (float* samples, int numSamples, float& mean) const noexcept
{
    const auto a = decay, b = gain;
    const auto a2 = a * a, a3 = a2 * a, a4 = a3 * a;
    auto m = mean;
    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        const auto x0 = samples[i], x1 = samples[i + 1], x2 = samples[i + 2], x3 = samples[i + 3];
        // The inputs' share of each mean, apart from the chain through m.
        const auto f0 = b * x0;
        const auto f1 = b * x1 + a * f0;
        const auto f2 = b * x2 + a * f1;
        const auto f3 = b * x3 + a * f2;
        samples[i] = x0 - (a * m + f0);
        samples[i + 1] = x1 - (a2 * m + f1);
        samples[i + 2] = x2 - (a3 * m + f2);
        m = a4 * m + f3;
        samples[i + 3] = x3 - m;
    }

    for (; i < numSamples; ++i)
    {
        m = a * m + b * samples[i];
        samples[i] -= m;
    }

    mean = m;
}

void DcBlocker::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! isActive())
        return;

    numChannels = juce::jmin (numChannels, 2);

    if (enabled)
    {
        for (int c = 0; c < numChannels; ++c)
            processSettled (channels[c], numSamples, means[c]);

        return;
    }

    // Fading out: the mean is still followed, but only a shrinking part of it taken away.
    for (int i = 0; i < numSamples && fade > 0.0f; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            auto& m = means[c];
            m = decay * m + gain * channels[c][i];
            channels[c][i] -= fade * m;
        }

        fade = juce::jmax (0.0f, fade - fadeStep);
    }

    if (fade <= 0.0f)
        means[0] = means[1] = 0.0f;
}
