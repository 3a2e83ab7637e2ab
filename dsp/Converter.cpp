#include "dsp/Converter.h"

#include "processor/ParameterIDs.h"

#include <cmath>

void Converter::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (! std::isfinite (newValue))
        return;

    if (parameterID == ParameterIDs::rateUnit)
        pendingUnit.set (juce::roundToInt (newValue));
    else if (parameterID == ParameterIDs::rateHz)
        pendingRateHz.set (newValue);
    else if (parameterID == ParameterIDs::antialias)
        pendingAntialias.set (newValue >= 0.5f);
    else if (parameterID == ParameterIDs::curve)
        pendingCurve.set (juce::roundToInt (newValue));
    else if (parameterID == ParameterIDs::dither)
        pendingDither.set (newValue >= 0.5f);
    else if (parameterID == ParameterIDs::jitter)
        pendingJitter.set (newValue);
}

void Converter::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    holdModulation.assign ((size_t) juce::jmax (1, maximumBlockSize), 0.0f);
    preFilter.prepare (sampleRate);
    postFilter.prepare (sampleRate);
    steps.reset();
    rateHz.reset (sampleRate, 0.05);
    takeChanges (true);
    rateHz.setCurrentAndTargetValue (rateHz.getTargetValue());
    samplesToGo = 0.0;
    std::fill (std::begin (previousInput), std::end (previousInput), 0.0f);
}

bool Converter::takeChanges (bool startAtOnce) noexcept
{
    int unit = inHz ? 1 : 0;

    if (pendingUnit.take (unit))
        inHz = unit == 1;

    float newRate = 0.0f;

    if (pendingRateHz.take (newRate))
    {
        if (startAtOnce)
            rateHz.setCurrentAndTargetValue (newRate);
        else
            rateHz.setTargetValue (newRate);
    }

    bool newAntialias = antialias;

    if (pendingAntialias.take (newAntialias) && newAntialias != antialias)
    {
        antialias = newAntialias;
        preFilter.reset();
        postFilter.reset();
    }

    int newCurve = 0;

    if (pendingCurve.take (newCurve))
        curve = (CompandingCurve::Shape) juce::jlimit (0, 2, newCurve);

    pendingDither.take (dither);
    float newJitter = 0.0f;

    if (pendingJitter.take (newJitter))
        jitter = juce::jlimit (0.0f, 1.0f, newJitter / 100.0f);

    const auto wasActive = active;
    active = inHz || antialias || dither || jitter > 0.0f || curve != CompandingCurve::Shape::linear;

    // Coming back from the plain crusher: the glide of the rate in Hz has nothing to glide from.
    if (active && ! wasActive)
        rateHz.setCurrentAndTargetValue (rateHz.getTargetValue());

    holdModulationStored = false;
    return active;
}

void Converter::storeHoldModulation (const float* samplesAt48k, int numSamples) noexcept
{
    const auto count = juce::jmin (numSamples, (int) holdModulation.size());
    std::copy (samplesAt48k, samplesAt48k + count, holdModulation.begin());
    holdModulationStored = count == numSamples;
}

void Converter::setRandomSeed (juce::int64 seed)
{
    random.setSeed (seed);
}

float Converter::stopbandEdgeFor (double heldRateHz) noexcept
{
    const auto ratio = AntiAliasFilter::edgeToCutoffRatio();
    return (float) (heldRateHz * ratio / (1.0 + ratio));
}

float Converter::jitterFactor() noexcept
{
    return 1.0f + jitter * (2.0f * random.nextFloat() - 1.0f);
}

float Converter::quantise (float x, float bits) noexcept
{
    const auto stepsPerUnit = exp2f (bits);
    const auto stepSize = 1.0f / stepsPerUnit;
    auto value = CompandingCurve::compress (curve, x);

    // Triangular dither of one step, peak to peak two: the error no longer follows the signal.
    if (dither)
        value += stepSize * (random.nextFloat() - random.nextFloat());

    return CompandingCurve::expand (curve, stepSize * std::round (value * stepsPerUnit));
}

void Converter::process (float* const* channelData, int numChannels, int numSamples,
                         const float* bitDepth, const float* holdLength,
                         float* heldSample, int* holdCounter) noexcept
{
    if (inHz)
        processInHz (channelData, numChannels, numSamples, bitDepth, heldSample);
    else
        processInSamples (channelData, numChannels, numSamples, bitDepth, holdLength, heldSample, holdCounter);

    // The rate in Hz glides on while the hold is counted in samples, so that switching
    // over finds it where it would be.
    if (! inHz)
        rateHz.skip (numSamples);
}

void Converter::processInSamples (float* const* channelData, int numChannels, int numSamples,
                                  const float* bitDepth, const float* holdLength,
                                  float* heldSample, int* holdCounter) noexcept
{
    // The plain crusher's hold, counter for counter, with one clock for both channels; with
    // jitter, each hold's length is drawn when it starts.
    auto counter = holdCounter[0];
    auto previousHold = -1;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto hold = (int) holdLength[i];

        if (antialias && hold != previousHold)
        {
            const auto edge = stopbandEdgeFor (sampleRate / juce::jmax (1, hold));
            preFilter.setStopbandEdge (edge);
            postFilter.setStopbandEdge (edge);
        }

        previousHold = hold;

        if (jitter <= 0.0f)
            currentHold = hold;

        auto take = true;

        if (hold > 1 || jitter > 0.0f)
        {
            const auto length = juce::jmax (1, currentHold);
            counter = (counter + 1) % length;
            take = counter == 0;

            if (take && jitter > 0.0f)
            {
                currentHold = juce::jmax (1, juce::roundToInt ((float) juce::jmax (1, hold) * jitterFactor()));
                counter = 0;
            }
        }

        for (int c = 0; c < numChannels; ++c)
        {
            auto& sample = channelData[c][i];
            const auto input = antialias ? preFilter.processSample (c, sample) : sample;

            if (take)
                heldSample[c] = quantise (input, bitDepth[i]);

            sample = antialias ? postFilter.processSample (c, heldSample[c]) : heldSample[c];
        }
    }

    for (int c = 0; c < maximumChannels; ++c)
        holdCounter[c] = counter;
}

void Converter::processInHz (float* const* channelData, int numChannels, int numSamples,
                             const float* bitDepth, float* heldSample) noexcept
{
    const auto modulationScale = sampleRate / 48000.0;
    auto previousPeriod = -1.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto modulation = holdModulationStored ? (double) holdModulation[(size_t) i] : 0.0;
        // At most one sample is taken per host sample: above the host rate there is nothing to hold.
        const auto period = juce::jmax (1.0, sampleRate / (double) rateHz.getNextValue() + modulation * modulationScale);

        if (antialias && period != previousPeriod)
        {
            const auto edge = stopbandEdgeFor (sampleRate / period);
            preFilter.setStopbandEdge (edge);
            postFilter.setStopbandEdge (edge);
        }

        previousPeriod = period;
        samplesToGo -= 1.0;

        // The sample is taken at the clock's instant, samplesSince before this sample,
        // between the previous input and this one.
        const auto take = samplesToGo <= 0.0;
        const auto samplesSince = take ? (float) -samplesToGo : 0.0f;

        if (take)
            samplesToGo += juce::jmax (1.0, jitter > 0.0f ? period * (double) jitterFactor() : period);

        for (int c = 0; c < numChannels; ++c)
        {
            auto& sample = channelData[c][i];
            const auto input = antialias ? preFilter.processSample (c, sample) : sample;

            if (take)
            {
                const auto atInstant = input + (previousInput[c] - input) * samplesSince;
                const auto reduced = quantise (atInstant, bitDepth[i]);
                steps.addStep (c, reduced - heldSample[c], samplesSince);
                heldSample[c] = reduced;
            }

            previousInput[c] = input;
            const auto held = heldSample[c] + steps.next (c);
            sample = antialias ? postFilter.processSample (c, held) : held;
        }
    }
}
