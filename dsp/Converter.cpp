#include "dsp/Converter.h"

#include "dsp/ModulatedValue.h"
#include "dsp/Quantiser.h"
#include "parameters/ParameterIDs.h"

#include <cmath>
#include <utility>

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
    else if (parameterID == ParameterIDs::antialiasDepth)
        pendingAntialiasDepth.set (newValue >= 0.5f);
}

void Converter::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    holdModulation.assign ((size_t) juce::jmax (1, maximumBlockSize), 0.0f);
    holdModulationRight.assign ((size_t) juce::jmax (1, maximumBlockSize), 0.0f);
    periods.assign ((size_t) juce::jmax (1, maximumBlockSize), 1.0);
    periodsRight.assign ((size_t) juce::jmax (1, maximumBlockSize), 1.0);
    ratePeriods.assign ((size_t) juce::jmax (1, maximumBlockSize), 1.0);
    edgesRight.assign ((size_t) juce::jmax (1, maximumBlockSize), 0.0f);
    expandedLevels.assign (2 * largestKeptLevel + 1, 0.0f);
    levelStamps.assign (2 * largestKeptLevel + 1, 0);
    ++levelStamp;
    edges.assign ((size_t) juce::jmax (1, maximumBlockSize), 0.0f);
    preFilter.prepare (sampleRate);
    postFilter.prepare (sampleRate);
    preFilterRight.prepare (sampleRate);
    postFilterRight.prepare (sampleRate);
    steps.reset();
    rateHz.reset (sampleRate, 0.05);
    takeChanges (true);
    rateHz.setCurrentAndTargetValue (rateHz.getTargetValue());
    samplesToGo = samplesToGoRight = 0.0;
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
        preFilterRight.reset();
        postFilterRight.reset();
    }

    int newCurve = 0;

    if (pendingCurve.take (newCurve))
    {
        const auto newShape = (CompandingCurve::Shape) juce::jlimit (0, 2, newCurve);
        quantiserInputKnown = quantiserInputKnown && newShape == curve;
        curve = newShape;
    }

    bool newAntialiasDepth = antialiasDepth;

    if (pendingAntialiasDepth.take (newAntialiasDepth) && newAntialiasDepth != antialiasDepth)
    {
        antialiasDepth = newAntialiasDepth;
        quantiserInputKnown = false;
    }

    pendingDither.take (dither);
    float newJitter = 0.0f;

    if (pendingJitter.take (newJitter))
        jitter = juce::jlimit (0.0f, 1.0f, newJitter / 100.0f);

    const auto wasActive = active;
    active = inHz || antialias || dither || jitter > 0.0f || curve != CompandingCurve::Shape::linear;

    // Coming back from the plain crusher: the glide of the rate in Hz has nothing to glide from.
    if (active && ! wasActive)
    {
        rateHz.setCurrentAndTargetValue (rateHz.getTargetValue());
        quantiserInputKnown = false;
    }

    holdModulationStored = rightModulationStored = false;
    return active;
}

void Converter::storeHoldModulation (const float* const* samplesAt48k, int numSamples) noexcept
{
    const auto count = juce::jmin (numSamples, (int) holdModulation.size());
    std::copy (samplesAt48k[0], samplesAt48k[0] + count, holdModulation.begin());
    holdModulationStored = count == numSamples;
    rightModulationStored = holdModulationStored && samplesAt48k[1] != samplesAt48k[0];

    if (rightModulationStored)
        std::copy (samplesAt48k[1], samplesAt48k[1] + count, holdModulationRight.begin());
}

void Converter::setWidth (float newSpreadFactor, float newBias) noexcept
{
    spreadFactor = newSpreadFactor;

    if (newBias != bias)
    {
        bias = newBias;
        unevenBits = -1.0f;
    }
}

void Converter::setRandomSeed (juce::int64 seed)
{
    random.setSeed (seed);
}

float Converter::stopbandEdgeFor (double heldRateHz) noexcept
{
    static const auto ratio = AntiAliasFilter::edgeToCutoffRatio();
    return (float) (heldRateHz * ratio / (1.0 + ratio));
}

float Converter::jitterFactor() noexcept
{
    return 1.0f + jitter * (2.0f * random.nextFloat() - 1.0f);
}

float Converter::quantiseUneven (float x, float bits, int channel) noexcept
{
    // quantise() below on a grid with bits + bias steps above zero and bits − bias below
    // (in the curve's compressed terms); the dither is a step of the half it starts in.
    if (bits != unevenBits)
    {
        unevenBits = bits;
        unevenGrid = Quantiser::Grid::of (exp2f (bits + bias), exp2f (bits - bias));
    }

    auto value = CompandingCurve::compress (curve, x);

    if (dither)
        value += (value < 0.0f ? unevenGrid.negativeStepSize : unevenGrid.positiveStepSize) * (random.nextFloat() - random.nextFloat());

    const auto reduced = unevenGrid.reduce (value);

    if (antialiasDepth)
    {
        const auto previous = std::exchange (quantiserInput[channel], value);
        const auto previousReduced = unevenGrid.reduce (previous);

        if (previousReduced != reduced)
            return curve == CompandingCurve::Shape::linear ? Quantiser::meanBetweenLevels (value, previous, reduced, previousReduced)
                                                           : meanOfCurvedSteps (value, previous, reduced, previousReduced);
    }

    return CompandingCurve::expand (curve, reduced);
}

float Converter::quantise (float x, float bits, int channel) noexcept
{
    if (bias != 0.0f)
        return quantiseUneven (x, bits, channel);

    // The power of two only where the depth moved.
    if (bits != quantiserBits || curve != quantiserCurve)
    {
        quantiserBits = bits;
        quantiserCurve = curve;
        stepsPerUnit = exp2f (bits);
        stepSize = 1.0f / stepsPerUnit;
        ++levelStamp;
    }

    auto value = CompandingCurve::compress (curve, x);

    // Triangular dither of one step, peak to peak two: the error no longer follows the signal.
    if (dither)
        value += stepSize * (random.nextFloat() - random.nextFloat());

    const auto level = std::round (value * stepsPerUnit);

    if (antialiasDepth)
    {
        const auto previous = std::exchange (quantiserInput[channel], value);
        const auto previousLevel = std::round (previous * stepsPerUnit);

        if (previousLevel != level)
            return curve == CompandingCurve::Shape::linear ? Quantiser::meanBetween (value, previous, level, previousLevel, stepSize)
                                                           : meanOfCurvedSteps (value, previous, stepSize * level, stepSize * previousLevel);
    }

    if (curve == CompandingCurve::Shape::linear || stepsPerUnit > 4096.0f || std::abs (level) > (float) largestKeptLevel)
        return CompandingCurve::expand (curve, stepSize * level);

    const auto index = (size_t) ((int) level + largestKeptLevel);

    if (levelStamps[index] != levelStamp)
    {
        expandedLevels[index] = CompandingCurve::expand (curve, stepSize * level);
        levelStamps[index] = levelStamp;
    }

    return expandedLevels[index];
}

float Converter::meanOfCurvedSteps (float value, float previous, float compressedReduced, float previousCompressedReduced) const noexcept
{
    // The curve's staircase is the expanded input less an error; to first order that error
    // is the expansion's slope times the plain staircase's sawtooth error over the compressed
    // values, whose mean over the way from the previous value has a closed form (see
    // Quantiser::quantiseBetween). The mean is taken of the expanded values, as the ear
    // hears them: a mean of compressed values would bend the wave.
    const auto reduced = CompandingCurve::expand (curve, compressedReduced);
    const auto previousReduced = CompandingCurve::expand (curve, previousCompressedReduced);
    // The levels differ, so the values do too.
    const auto difference = value - previous;
    const auto error = value - compressedReduced;
    const auto previousError = previous - previousCompressedReduced;
    const auto meanError = (error - previousError) * (error + previousError) / (2.0f * difference);
    const auto expanded = CompandingCurve::expand (curve, value);
    const auto previousExpanded = CompandingCurve::expand (curve, previous);
    const auto slope = 0.5f * (CompandingCurve::expansionSlope (curve, expanded) + CompandingCurve::expansionSlope (curve, previousExpanded));
    const auto mean = 0.5f * (expanded + previousExpanded) - slope * meanError;

    return juce::jlimit (std::min (reduced, previousReduced), std::max (reduced, previousReduced), mean);
}

bool Converter::findPeriods (const float* holdLength, int numSamples) noexcept
{
    // The hold's period of every sample (in Hz mode from the gliding rate and LFO 2), and
    // the anti-alias edge it asks for. Returns true when the edge is one for the whole block.
    const auto modulationScale = sampleRate / 48000.0;
    float lastRate = -1.0f, lastModulation = 0.0f, lastHold = -1.0f;

    // A settled rate and no LFO movement: one period for the whole block.
    if (inHz && ! rateHz.isSmoothing()
        && (! holdModulationStored || ModulatedValue::isConstant (holdModulation.data(), numSamples)))
    {
        const auto modulation = holdModulationStored ? (double) holdModulation[0] : 0.0;
        const auto period = juce::jmax (1.0, sampleRate / (double) rateHz.getTargetValue() + modulation * modulationScale);

        if (apart)
            std::fill (ratePeriods.begin(), ratePeriods.begin() + numSamples, sampleRate / (double) rateHz.getTargetValue());

        std::fill (periods.begin(), periods.begin() + numSamples, period);
        std::fill (edges.begin(), edges.begin() + numSamples, stopbandEdgeFor (sampleRate / period));
        return true;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // The divisions only where the inputs moved: most blocks have one period throughout.
        if (inHz)
        {
            const auto rate = rateHz.getNextValue();
            const auto modulation = holdModulationStored ? holdModulation[(size_t) i] : 0.0f;

            if (apart)
                ratePeriods[(size_t) i] = sampleRate / (double) rate;

            if (i > 0 && rate == lastRate && modulation == lastModulation)
            {
                periods[(size_t) i] = periods[(size_t) i - 1];
                edges[(size_t) i] = edges[(size_t) i - 1];
                continue;
            }

            lastRate = rate;
            lastModulation = modulation;
            // At most one sample is taken per host sample: above the host rate there is nothing to hold.
            periods[(size_t) i] = juce::jmax (1.0, sampleRate / (double) rate + (double) modulation * modulationScale);
        }
        else
        {
            if (i > 0 && holdLength[i] == lastHold)
            {
                periods[(size_t) i] = periods[(size_t) i - 1];
                edges[(size_t) i] = edges[(size_t) i - 1];
                continue;
            }

            lastHold = holdLength[i];
            periods[(size_t) i] = (double) juce::jmax (1, (int) holdLength[i]);
        }

        edges[(size_t) i] = stopbandEdgeFor (sampleRate / periods[(size_t) i]);
    }

    for (int i = 1; i < numSamples; ++i)
        if (edges[(size_t) i] != edges[0])
            return false;

    return true;
}

void Converter::findRightPeriods (const float* holdLength, int numSamples) noexcept
{
    // The right channel's periods: its own LFO movement, then longer by the spread. Its
    // edges only for the anti-alias filters.
    const auto modulationScale = sampleRate / 48000.0;
    const auto* modulation = rightModulationStored ? holdModulationRight.data() : holdModulationStored ? holdModulation.data() : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        if (inHz)
        {
            const auto ownPeriod = juce::jmax (1.0, ratePeriods[(size_t) i] + (modulation != nullptr ? (double) modulation[i] * modulationScale : 0.0));
            periodsRight[(size_t) i] = juce::jmax (1.0, ownPeriod * (double) spreadFactor);
        }
        else
        {
            periodsRight[(size_t) i] = (double) juce::jmax (1, (int) (holdLength[i] * spreadFactor));
        }

        if (antialias)
            edgesRight[(size_t) i] = i > 0 && periodsRight[(size_t) i] == periodsRight[(size_t) i - 1]
                                         ? edgesRight[(size_t) i - 1]
                                         : stopbandEdgeFor (sampleRate / periodsRight[(size_t) i]);
    }
}

void Converter::setChannelsApart (bool shouldBeApart) noexcept
{
    if (shouldBeApart == apart)
        return;

    apart = shouldBeApart;

    // The right channel's clock and filters carry on from where the shared ones were.
    if (apart)
    {
        samplesToGoRight = samplesToGo;
        currentHoldRight = currentHold;
        preFilterRight.copyChannelState (preFilter, 1);
        postFilterRight.copyChannelState (postFilter, 1);
    }
    else
    {
        preFilter.copyChannelState (preFilterRight, 1);
        postFilter.copyChannelState (postFilterRight, 1);
    }
}

void Converter::setFilterEdges (int sample) noexcept
{
    preFilter.setStopbandEdge (edges[(size_t) sample]);
    postFilter.setStopbandEdge (edges[(size_t) sample]);

    if (apart)
    {
        preFilterRight.setStopbandEdge (edgesRight[(size_t) sample]);
        postFilterRight.setStopbandEdge (edgesRight[(size_t) sample]);
    }
}

void Converter::process (float* const* channelData, int numChannels, int numSamples,
                         const float* const* bitDepths, const float* const* holdLengths,
                         float* heldSample, int* holdCounter) noexcept
{
    numSamples = juce::jmin (numSamples, (int) periods.size());
    const auto* bitDepth = bitDepths[0];
    const auto* holdLength = holdLengths[0];

    // Each channel on its own clock and with its own depth while the two differ (spread,
    // or LFOs whose right channel runs ahead); otherwise one clock for both, as always.
    setChannelsApart (numChannels > 1
                      && (spreadFactor != 1.0f || holdLengths[1] != holdLengths[0] || bitDepths[1] != bitDepths[0]
                          || (inHz && rightModulationStored)));

    if (antialiasDepth && ! quantiserInputKnown && numSamples > 0)
    {
        for (int c = 0; c < numChannels; ++c)
            quantiserInput[c] = CompandingCurve::compress (curve, channelData[c][0]);

        quantiserInputKnown = true;
    }
    // Periods and edges are needed in Hz mode and for the anti-alias filters only: the
    // plain hold in samples reads its lengths directly.
    const auto oneEdge = inHz || antialias ? findPeriods (holdLength, numSamples) : true;

    if (apart && (inHz || antialias))
        findRightPeriods (holdLengths[1], numSamples);

    // The rate in Hz glides on while the hold is counted in samples, so that switching
    // over finds it where it would be.
    if (! inHz)
        rateHz.skip (numSamples);

    // With one edge for the block, each filter runs over the whole block in one pass: the
    // same steps as filtering sample by sample around the hold, in another order.
    const auto filterEachSample = antialias && (apart || ! (useFastPaths && oneEdge));

    if (antialias && ! filterEachSample)
    {
        setFilterEdges (0);

        preFilter.processBlock (channelData, numChannels, numSamples);
    }

    if (apart && inHz)
        holdApartInHz (channelData, numChannels, numSamples, filterEachSample, bitDepths, heldSample);
    else if (apart)
        holdApartInSamples (channelData, numChannels, numSamples, filterEachSample, bitDepths, holdLengths, heldSample, holdCounter);
    else if (inHz)
        holdInHz (channelData, numChannels, numSamples, filterEachSample, bitDepth, heldSample);
    else
        holdInSamples (channelData, numChannels, numSamples, filterEachSample, bitDepth, holdLength, heldSample, holdCounter);

    if (antialias && ! filterEachSample)
        postFilter.processBlock (channelData, numChannels, numSamples);
}

void Converter::holdInSamples (float* const* channelData, int numChannels, int numSamples, bool filterEachSample,
                               const float* bitDepth, const float* holdLength, float* heldSample, int* holdCounter) noexcept
{
    // The plain crusher's hold, counter for counter, with one clock for both channels; with
    // jitter, each hold's length is drawn when it starts.
    auto counter = holdCounter[0];

    for (int i = 0; i < numSamples; ++i)
    {
        const auto hold = (int) holdLength[i];

        if (filterEachSample)
            setFilterEdges (i);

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
            const auto input = filterEachSample ? preFilter.processSample (c, sample) : sample;

            if (take)
                heldSample[c] = quantise (input, bitDepth[i], c);

            sample = filterEachSample ? postFilter.processSample (c, heldSample[c]) : heldSample[c];
        }
    }

    for (int c = 0; c < maximumChannels; ++c)
        holdCounter[c] = counter;
}

void Converter::holdInHz (float* const* channelData, int numChannels, int numSamples, bool filterEachSample,
                          const float* bitDepth, float* heldSample) noexcept
{
    // Locals, so that writing the samples cannot make the compiler reload them.
    float* channels[maximumChannels] { channelData[0], numChannels > 1 ? channelData[1] : nullptr };

    for (int i = 0; i < numSamples; ++i)
    {
        const auto period = periods[(size_t) i];

        if (filterEachSample)
            setFilterEdges (i);

        samplesToGo -= 1.0;

        // The sample is taken at the clock's instant, samplesSince before this sample,
        // between the previous input and this one.
        const auto take = samplesToGo <= 0.0;
        const auto samplesSince = take ? (float) -samplesToGo : 0.0f;

        if (take)
            samplesToGo += juce::jmax (1.0, jitter > 0.0f ? period * (double) jitterFactor() : period);

        float heights[maximumChannels] {};

        for (int c = 0; c < numChannels; ++c)
        {
            const auto input = filterEachSample ? preFilter.processSample (c, channels[c][i]) : channels[c][i];

            if (take)
            {
                const auto atInstant = input + (previousInput[c] - input) * samplesSince;
                const auto reduced = quantise (atInstant, bitDepth[i], c);
                heights[c] = reduced - heldSample[c];
                heldSample[c] = reduced;
            }

            previousInput[c] = input;
        }

        if (take)
            steps.addSteps (heights, numChannels, samplesSince);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto held = heldSample[c] + steps.next (c);
            channels[c][i] = filterEachSample ? postFilter.processSample (c, held) : held;
        }
    }
}

void Converter::holdApartInSamples (float* const* channelData, int numChannels, int numSamples, bool filterEachSample,
                                    const float* const* bitDepth, const float* const* holdLength,
                                    float* heldSample, int* holdCounter) noexcept
{
    // holdInSamples() with a clock for each channel: the right channel's hold from its own
    // control, longer by the spread.
    for (int i = 0; i < numSamples; ++i)
    {
        if (filterEachSample)
            setFilterEdges (i);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto hold = c == 0 ? (int) holdLength[0][i] : (int) (holdLength[1][i] * spreadFactor);
            auto& current = c == 0 ? currentHold : currentHoldRight;
            auto& counter = holdCounter[c];

            if (jitter <= 0.0f)
                current = hold;

            auto take = true;

            if (hold > 1 || jitter > 0.0f)
            {
                counter = (counter + 1) % juce::jmax (1, current);
                take = counter == 0;

                if (take && jitter > 0.0f)
                {
                    current = juce::jmax (1, juce::roundToInt ((float) juce::jmax (1, hold) * jitterFactor()));
                    counter = 0;
                }
            }

            auto& pre = c == 0 ? preFilter : preFilterRight;
            auto& post = c == 0 ? postFilter : postFilterRight;
            auto& sample = channelData[c][i];
            const auto input = filterEachSample ? pre.processSample (c, sample) : sample;

            if (take)
                heldSample[c] = quantise (input, bitDepth[c][i], c);

            sample = filterEachSample ? post.processSample (c, heldSample[c]) : heldSample[c];
        }
    }
}

void Converter::holdApartInHz (float* const* channelData, int numChannels, int numSamples, bool filterEachSample,
                               const float* const* bitDepth, float* heldSample) noexcept
{
    // holdInHz() with a clock for each channel, the right one's periods its own.
    for (int i = 0; i < numSamples; ++i)
    {
        if (filterEachSample)
            setFilterEdges (i);

        for (int c = 0; c < numChannels; ++c)
        {
            auto& toGo = c == 0 ? samplesToGo : samplesToGoRight;
            const auto period = c == 0 ? periods[(size_t) i] : periodsRight[(size_t) i];
            toGo -= 1.0;

            const auto take = toGo <= 0.0;
            const auto samplesSince = take ? (float) -toGo : 0.0f;

            if (take)
                toGo += juce::jmax (1.0, jitter > 0.0f ? period * (double) jitterFactor() : period);

            auto& pre = c == 0 ? preFilter : preFilterRight;
            auto& post = c == 0 ? postFilter : postFilterRight;
            const auto input = filterEachSample ? pre.processSample (c, channelData[c][i]) : channelData[c][i];

            if (take)
            {
                const auto atInstant = input + (previousInput[c] - input) * samplesSince;
                const auto reduced = quantise (atInstant, bitDepth[c][i], c);
                steps.addStep (c, reduced - heldSample[c], samplesSince);
                heldSample[c] = reduced;
            }

            previousInput[c] = input;
            const auto held = heldSample[c] + steps.next (c);
            channelData[c][i] = filterEachSample ? post.processSample (c, held) : held;
        }
    }
}
