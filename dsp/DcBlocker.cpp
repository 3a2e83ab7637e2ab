#include "dsp/DcBlocker.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    // 0, 1, 2 … as floats: each sample's place in its run.
    constexpr auto places = []
    {
        std::array<float, DcBlocker::runLength> result {};

        for (int i = 0; i < DcBlocker::runLength; ++i)
            result[(size_t) i] = (float) i;

        return result;
    }();
}

void DcBlocker::prepare (double sampleRate) noexcept
{
    decay = (float) std::exp (-juce::MathConstants<double>::twoPi * cornerHz * runLength / sampleRate);
    fadeStep = (float) (1.0 / (0.05 * sampleRate));
    fade = enabled ? 1.0f : 0.0f;
    forget();
}

void DcBlocker::forget() noexcept
{
    position = 0;

    for (auto& channel : channelStates)
        channel = Channel();
}

void DcBlocker::setEnabled (bool shouldBeEnabled) noexcept
{
    if (shouldBeEnabled && ! isActive())
        forget();

    enabled = shouldBeEnabled;

    // Back on while fading out: the mean is still known, take it away in full again.
    if (enabled)
        fade = 1.0f;
}

void DcBlocker::endRun (Channel& channel) const noexcept
{
    const auto* s = channel.partialSums;
    const auto average = (((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]))) * (1.0f / (float) runLength);
    std::fill (std::begin (channel.partialSums), std::end (channel.partialSums), 0.0f);
    channel.before = channel.after;
    channel.after = decay * channel.after + (1.0f - decay) * average;
}

void DcBlocker::processChannel (Channel& channel, float* samples, int numSamples, int start) noexcept
{
    const auto fading = ! enabled;
    auto place = start;
    auto gain = fade;

    for (int i = 0; i < numSamples;)
    {
        const auto count = juce::jmin (runLength - place, numSamples - i);
        // The run's first sample, which may lie in the previous block: only places from
        // `place` on are read here.
        const auto runStart = i - place;
        const auto from = channel.before;
        const auto slope = (channel.after - channel.before) * (1.0f / (float) runLength);
        auto* sums = channel.partialSums;
        auto p = place;
        const auto end = place + count;

        // Sample by sample up to a place that is a multiple of eight; then, unless fading,
        // eight at a time, each into the partial sum of its place, the line taken away in
        // the same pass; the rest sample by sample. Every place's sum gets its samples in
        // the same order either way.
        const auto step = [&] (int q)
        {
            sums[q & 7] += samples[runStart + q];
            samples[runStart + q] -= (fading ? gain : 1.0f) * (from + slope * places[(size_t) q]);

            if (fading)
                gain = juce::jmax (0.0f, gain - fadeStep);
        };

        for (; p < end && (p & 7) != 0; ++p)
            step (p);

        if (! fading)
        {
            float lanes[8];
            std::copy (sums, sums + 8, lanes);

            for (; p + 8 <= end; p += 8)
            {
                for (int k = 0; k < 8; ++k)
                {
                    const auto x = samples[runStart + p + k];
                    lanes[k] += x;
                    samples[runStart + p + k] = x - (from + slope * places[(size_t) (p + k)]);
                }
            }

            std::copy (lanes, lanes + 8, sums);
        }

        for (; p < end; ++p)
            step (p);

        i += count;
        place = end;

        if (place == runLength)
        {
            endRun (channel);
            place = 0;
        }
    }
}

void DcBlocker::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! isActive())
        return;

    numChannels = juce::jmin (numChannels, 2);

    for (int c = 0; c < numChannels; ++c)
        processChannel (channelStates[c], channels[c], numSamples, position);

    // A mono stream: the second channel's runs stay in step all the same.
    for (int c = numChannels; c < 2; ++c)
        channelStates[c] = channelStates[0];

    position = (position + numSamples) % runLength;

    if (! enabled)
    {
        fade = juce::jmax (0.0f, fade - fadeStep * (float) numSamples);

        if (fade <= 0.0f)
            forget();
    }
}
