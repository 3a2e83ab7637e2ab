#include "dsp/InputGuard.h"

bool InputGuard::isSafe (const float* samples, int numSamples) noexcept
{
    // One comparison per sample, false for NaN as well as for anything too large, and
    // branch-free so that the compiler can check several samples at a time.
    int unsafe = 0;

    for (int i = 0; i < numSamples; ++i)
        unsafe |= std::abs (samples[i]) <= maximumMagnitude ? 0 : 1;

    return unsafe == 0;
}

float InputGuard::makeSafe (float sample) noexcept
{
    if (std::abs (sample) <= maximumMagnitude)
        return sample;

    if (std::isnan (sample) || std::isinf (sample))
        return 0.0f;

    return sample > 0.0f ? maximumMagnitude : -maximumMagnitude;
}

bool InputGuard::process (juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    bool changed = false;

    for (int c = 0; c < block.getNumChannels(); ++c)
    {
        if (isSafe (block.getReadPointer (c), numSamples))
            continue;

        auto* samples = block.getWritePointer (c);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = makeSafe (samples[i]);

        changed = true;
    }

    return changed;
}
