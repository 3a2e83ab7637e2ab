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

void ModulatedValue::setLimits (float newMinimum, float newMaximum) noexcept
{
    minimum = newMinimum;
    maximum = newMaximum;
}

void ModulatedValue::apply (juce::AudioBuffer<float>& control, int numSamples) noexcept
{
    auto* samples = control.getWritePointer (0);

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
}
