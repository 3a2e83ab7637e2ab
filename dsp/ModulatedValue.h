#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    A setting's base value, smoothed over 50 ms, added to a per-sample modulation and
    limited to a range: it turns "the parameter plus what the LFO adds" into a control
    signal, one value per sample.

    The control buffer arrives holding the modulation; apply() adds the smoothed base in
    place and clamps every sample, so afterwards the buffer holds the final control values.
*/
class ModulatedValue
{
public:
    /** Creates a value with base 1 and limits 1 … 1000, its smoother not yet prepared. */
    ModulatedValue() = default;

    /** Gives the smoother its 50 ms ramp for this sample rate and ramps towards the base. */
    void prepare (double sampleRate);

    /** Sets the base value; once prepared, the control glides there over 50 ms. */
    void setBase (float newBase);

    /** Sets the base value and jumps there, as a base set before the preparation does. */
    void setBaseAtOnce (float newBase);

    /** Sets the lower and upper limits of the control signal. */
    void setLimits (float newMinimum, float newMaximum) noexcept;

    /** Adds the smoothed base to channel 0 of the control buffer and clamps it, in place.
        Returns true when it found the result to be one value for the whole block. */
    bool apply (juce::AudioBuffer<float>& control, int numSamples) noexcept
    {
        return apply (control.getWritePointer (0), numSamples);
    }

    /** The same for the first numChannels (one or two) channels of the control buffer,
        each with its own modulation and the same base. Returns true when each channel is
        one value for the whole block. */
    bool apply (juce::AudioBuffer<float>& control, int numSamples, int numChannels) noexcept;

    /** Chooses between the fast path (the default) and the plain loop it replaces, which
        stays as the reference that it must match bit for bit. */
    void setUseFastPaths (bool shouldUseFastPaths) noexcept { useFastPaths = shouldUseFastPaths; }

    /** Returns true when the first numSamples values are all equal. */
    static bool isConstant (const float* values, int numSamples) noexcept;

    /** Returns the base value last set. */
    float getBase() const noexcept { return base; }

    /** Returns the lower limit of the control signal. */
    float getMinimum() const noexcept { return minimum; }

    /** Returns the upper limit of the control signal. */
    float getMaximum() const noexcept { return maximum; }

private:
    bool apply (float* samples, int numSamples) noexcept;

    float minimum = 1.0f;
    float maximum = 1000.0f;
    float base = 1.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoother;
    bool useFastPaths = true;
};
