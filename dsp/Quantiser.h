#pragma once

#include <cmath>

/**
    The crusher's bit-depth reduction of one sample, y = (1 / q) × roundf (x × q), in two
    forms: the plain one with the C library's roundf, and a form that the compiler can run
    on several samples at a time and that gives the same result for every float.
*/
struct Quantiser
{
    /** The plain form: rounds halves away from zero with roundf. */
    static float quantise (float x, float steps, float stepSize) noexcept
    {
        return stepSize * roundf (x * steps);
    }

    /** roundf without a library call: the integer part, plus one where the fraction is at
        least a half, with the sign put back. Floats of 2^23 and more are whole numbers (or
        infinite, or NaN) and pass unchanged, as they do through roundf. */
    static float roundHalfAwayFromZero (float v) noexcept
    {
        constexpr float firstWholeOnly = 8388608.0f; // 2^23
        const auto magnitude = std::abs (v);
        const auto small = magnitude < firstWholeOnly;
        const auto inRange = small ? magnitude : 0.0f;
        const auto whole = (float) (int) inRange;
        const auto rounded = inRange - whole >= 0.5f ? whole + 1.0f : whole;
        return std::copysign (small ? rounded : magnitude, v);
    }

    /** Quantises numSamples samples in place with a constant step: the vectorisable form. */
    static void quantiseBlock (float* samples, int numSamples, float steps, float stepSize) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = stepSize * roundHalfAwayFromZero (samples[i] * steps);
    }
};
