#include "dsp/ModulatedValue.h"

void ModulatedValue::prepare (double sampleRate)
{
    smoother.reset (sampleRate, 0.05);
    smoother.setTargetValue (base);
}

void ModulatedValue::setBase (float newBase)
{
    base = newBase;
    smoother.setTargetValue (newBase);
}

void ModulatedValue::setBaseAtOnce (float newBase)
{
    base = newBase;
    smoother.setCurrentAndTargetValue (newBase);
}

void ModulatedValue::setLimits (float newMinimum, float newMaximum) noexcept
{
    minimum = newMinimum;
    maximum = newMaximum;
}

bool ModulatedValue::isConstant (const float* values, int numSamples) noexcept
{
    const auto first = numSamples > 0 ? values[0] : 0.0f;
    int differences = 0;

    for (int i = 1; i < numSamples; ++i)
        differences |= values[i] == first ? 0 : 1;

    return differences == 0;
}

bool ModulatedValue::apply (juce::AudioBuffer<float>& control, int numSamples, int numChannels) noexcept
{
    if (numChannels < 2 || control.getNumChannels() < 2)
        return apply (control.getWritePointer (0), numSamples);

    // Settled, each channel on its own: the base does not move while the first is done.
    if (! smoother.isSmoothing())
    {
        const auto left = apply (control.getWritePointer (0), numSamples);
        return apply (control.getWritePointer (1), numSamples) && left;
    }

    auto* left = control.getWritePointer (0);
    auto* right = control.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto smoothed = smoother.getNextValue();
        left[i] = juce::jmin (juce::jmax (left[i] + smoothed, minimum), maximum);
        right[i] = juce::jmin (juce::jmax (right[i] + smoothed, minimum), maximum);
    }

    return false;
}

bool ModulatedValue::apply (float* samples, int numSamples) noexcept
{

    // Settled and unmodulated (or evenly modulated): one value for the whole block, the
    // same sum and limits as below, computed once.
    if (useFastPaths && ! smoother.isSmoothing() && numSamples > 0 && isConstant (samples, numSamples))
    {
        const auto value = juce::jmin (juce::jmax (samples[0] + smoother.getTargetValue(), minimum), maximum);
        juce::FloatVectorOperations::fill (samples, value, numSamples);
        return true;
    }

    if (useFastPaths && ! smoother.isSmoothing())
    {
        // The sum and both limits in one pass over the block: the same operations on each
        // sample as the three passes below. (The limits are never zero, so how a maximum
        // treats +0 and -0 cannot make a difference.)
        const auto offset = smoother.getTargetValue();
        const auto low = minimum, high = maximum;

        for (int i = 0; i < numSamples; ++i)
            samples[i] = juce::jmin (juce::jmax (samples[i] + offset, low), high);

        return false;
    }

    if (smoother.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] += smoother.getNextValue();
    }
    else
    {
        juce::FloatVectorOperations::add (samples, smoother.getTargetValue(), numSamples);
    }

    juce::FloatVectorOperations::max (samples, samples, minimum, numSamples);
    juce::FloatVectorOperations::min (samples, samples, maximum, numSamples);
    return false;
}
