#include "dsp/Quantiser.h"

#include <algorithm>

// This file is compiled without floating-point trap semantics (see ProductLibrary.cmake):
// traps are never enabled here, and without them the compiler may compute both sides of a
// choice and keep one, which is what lets these loops run on several samples at a time. The
// operations and their results are the same.
void Quantiser::quantiseBlockBetween (float* samples, int numSamples, float& previous, float steps, float stepSize) noexcept
{
    // In runs: the inputs and their levels first (each level found once, though every
    // sample needs its predecessor's too), then the means, written over the inputs.
    constexpr int runLength = 64;
    float inputs[runLength + 1], levels[runLength + 1];
    inputs[0] = previous;
    levels[0] = roundHalfAwayFromZero (previous * steps);

    for (int start = 0; start < numSamples; start += runLength)
    {
        const auto count = std::min (runLength, numSamples - start);
        auto* run = samples + start;

        for (int i = 0; i < count; ++i)
        {
            inputs[i + 1] = run[i];
            levels[i + 1] = roundHalfAwayFromZero (run[i] * steps);
        }

        for (int i = 0; i < count; ++i)
            run[i] = meanBetween (inputs[i + 1], inputs[i], levels[i + 1], levels[i], stepSize);

        inputs[0] = inputs[count];
        levels[0] = levels[count];
    }

    previous = inputs[0];
}

void Quantiser::quantiseBlock (float* samples, int numSamples, const Grid& grid) noexcept
{
    const auto local = grid;

    for (int i = 0; i < numSamples; ++i)
        samples[i] = local.reduce (samples[i]);
}

void Quantiser::quantiseBlockBetween (float* samples, int numSamples, float& previous, const Grid& grid) noexcept
{
    // As the even grid's form above: levels first, then the means.
    constexpr int runLength = 64;
    const auto local = grid;
    float inputs[runLength + 1], levels[runLength + 1];
    inputs[0] = previous;
    levels[0] = local.reduce (previous);

    for (int start = 0; start < numSamples; start += runLength)
    {
        const auto count = std::min (runLength, numSamples - start);
        auto* run = samples + start;

        for (int i = 0; i < count; ++i)
        {
            inputs[i + 1] = run[i];
            levels[i + 1] = local.reduce (run[i]);
        }

        for (int i = 0; i < count; ++i)
            run[i] = meanBetweenLevels (inputs[i + 1], inputs[i], levels[i + 1], levels[i]);

        inputs[0] = inputs[count];
        levels[0] = levels[count];
    }

    previous = inputs[0];
}
