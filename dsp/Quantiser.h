#pragma once

#include <algorithm>
#include <cmath>

/**
    The crusher's bit-depth reduction of one sample, y = (1 / q) × roundf (x × q), in two
    forms: the plain one with the C library's roundf, and a form that the compiler can run
    on several samples at a time and that gives the same result for every float.

    And its anti-aliased form: instead of the staircase's value at the sample, the mean of
    the staircase over the straight line from the previous input to this one (first-order
    antiderivative anti-aliasing). A step that the signal crosses between two samples then
    arrives in proportion to where it was crossed, rather than all at once on the next
    sample, which is what folds the quantiser's harmonics back into the audible band. While
    the signal stays on one step the result is that step, as in the plain form; where it
    moves it is the mean of the two inputs less a correction, which delays the signal by
    half a sample and lowers it by the mean's cos (π f / fs) (−3 dB at a quarter of the rate).
*/
struct Quantiser
{
    /** Steps for an uneven quantiser: zero and the positive half on one depth, the negative
        half on another. Zero is a level of both, so the two meet without a gap. */
    struct Grid
    {
        float positiveSteps = 1.0f, positiveStepSize = 1.0f, negativeSteps = 1.0f, negativeStepSize = 1.0f;

        /** The grid with positiveSteps and negativeSteps steps per unit. */
        static Grid of (float positiveSteps, float negativeSteps) noexcept
        {
            return { positiveSteps, 1.0f / positiveSteps, negativeSteps, 1.0f / negativeSteps };
        }

        /** The level x falls on. */
        float reduce (float x) const noexcept
        {
            const auto negative = x < 0.0f;
            const auto steps = negative ? negativeSteps : positiveSteps;
            const auto stepSize = negative ? negativeStepSize : positiveStepSize;
            return stepSize * roundHalfAwayFromZero (x * steps);
        }
    };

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

    /** The anti-aliased form: the mean of the staircase between the previous input and x. */
    static float quantiseBetween (float x, float previous, float steps, float stepSize) noexcept
    {
        return meanBetween (x, previous, roundHalfAwayFromZero (x * steps), roundHalfAwayFromZero (previous * steps), stepSize);
    }

    /** quantiseBetween() with the two inputs' levels (their rounded multiples of the step)
        already found. Written as choices between values, without branches, so that the loop
        of quantiseBlockBetween() runs it on several samples at a time. */
    static float meanBetween (float x, float previous, float level, float previousLevel, float stepSize) noexcept
    {
        // Levels that differ have values that differ (or, rounded together at 24 bits, a
        // mean clamped to that one value): the same result as comparing the levels.
        return meanBetweenLevels (x, previous, stepSize * level, stepSize * previousLevel);
    }

    /** The anti-aliased form on an uneven grid. Its staircase is still the line less a
        sawtooth error that is zero at zero on both sides, so e² / 2 stays its error's
        antiderivative across zero and the mean has the same closed form. */
    static float quantiseBetween (float x, float previous, const Grid& grid) noexcept
    {
        return meanBetweenLevels (x, previous, grid.reduce (x), grid.reduce (previous));
    }

    /** meanBetween() with the two inputs' reduced values (on any grid) already found. */
    static float meanBetweenLevels (float x, float previous, float reduced, float previousReduced) noexcept
    {
        // The staircase is the line less a sawtooth error e; e's antiderivative is e² / 2,
        // so the mean of the staircase is the mean of the line less the change of e² / 2
        // over the change of the input. Both errors are at most half a step: no
        // cancellation of large numbers, at any depth. Only where the input moved by a tiny
        // part of a step across a step's edge is the quotient uncertain, and there the mean
        // is anywhere between the two steps; it is kept between them.
        const auto difference = x - previous;
        const auto error = x - reduced;
        const auto previousError = previous - previousReduced;
        const auto divisor = 2.0f * (difference != 0.0f ? difference : 1.0f);
        const auto mean = 0.5f * (x + previous) - (error - previousError) * (error + previousError) / divisor;
        const auto lower = std::min (reduced, previousReduced);
        const auto upper = std::max (reduced, previousReduced);
        const auto between = std::min (upper, std::max (lower, mean));

        return reduced == previousReduced ? reduced : between;
    }

    /** The uneven quantiser over numSamples samples in place. */
    static void quantiseBlock (float* samples, int numSamples, const Grid& grid) noexcept;

    /** Its anti-aliased form, as quantiseBlockBetween() with a constant step. */
    static void quantiseBlockBetween (float* samples, int numSamples, float& previous, const Grid& grid) noexcept;

    /** The anti-aliased form over numSamples samples in place with a constant step;
        previous holds the input before the first sample and, on return, the last input.
        The same result for every sample as quantiseBetween(), several samples at a time. */
    static void quantiseBlockBetween (float* samples, int numSamples, float& previous, float steps, float stepSize) noexcept;

    /** Quantises numSamples samples in place with a constant step: the vectorisable form. */
    static void quantiseBlock (float* samples, int numSamples, float steps, float stepSize) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = stepSize * roundHalfAwayFromZero (samples[i] * steps);
    }
};
