#include "app/FrameReader.h"

#include <cmath>

namespace
{
    // The interpolator's delay, in source frames: the source's end is heard this much later.
    const auto resamplerLatency = (juce::int64) std::ceil (juce::WindowedSincInterpolator::getBaseLatency()) + 1;
}

void FrameReader::start (const Stream& source, const Stream* sidechain, juce::int64 firstFrame, double deviceRate)
{
    main = &source;
    side = sidechain;
    ratio = deviceRate > 0.0 ? source.rate / deviceRate : 1.0;
    startFrame = nextFrame = juce::jlimit ((juce::int64) 0, juce::jmax ((juce::int64) 0, source.length - 1), firstFrame);
    paddedFrames = framesUsed = 0;
    ended = false;
    stagingStart = stagingFrames = 0;

    for (auto& resampler : resamplers)
        resampler.reset();

    prepareAntiAlias (deviceRate);
}

void FrameReader::prepareAntiAlias (double deviceRate)
{
    // Down to a lower rate: a low-pass first, flat to 90 % of the device's half rate (21.6 kHz
    // at 48 kHz) and 90 dB down from 110 % of it on. What lies between folds back above
    // 90 % only, out of hearing; a steeper one would cost the reader several times as much.
    antiAliasing = ratio > 1.0;
    antiAliasDelay = 0;

    if (! antiAliasing)
        return;

    // The Kaiser window's order and shape for that width and depth, the order made even:
    // the framework's window design centres the response only on a whole tap.
    const auto width = 0.1 * deviceRate / main->rate;
    const auto order = 2 * (size_t) std::ceil ((90.0 - 7.95) / (2.285 * width * juce::MathConstants<double>::twoPi) / 2.0);
    const auto coefficients = juce::dsp::FilterDesign<float>::designFIRLowpassWindowMethod (
        (float) (0.5 * deviceRate), main->rate, order, juce::dsp::WindowingFunction<float>::kaiser, (float) (0.1102 * (90.0 - 8.7)));

    for (auto& filter : antiAlias)
    {
        filter.coefficients = coefficients;
        filter.reset();
    }

    antiAliasDelay = (juce::int64) order / 2;
}

void FrameReader::filterStaging (int start, int count)
{
    if (! antiAliasing || count <= 0)
        return;

    juce::dsp::AudioBlock<float> block (staging);

    for (int c = 0; c < numChannels; ++c)
    {
        if (carriesItsOwn (c))
        {
            auto channel = block.getSingleChannelBlock ((size_t) c).getSubBlock ((size_t) start, (size_t) count);
            antiAlias[(size_t) c].process (juce::dsp::ProcessContextReplacing<float> (channel));
        }
    }
}

bool FrameReader::carriesItsOwn (int channel) const noexcept
{
    // A mono file's second channel is a copy of its first; without a sidechain file the
    // sidechain's channels are silent.
    if (channel < 2)
        return channel == 0 || main->channels > 1;

    return side != nullptr && (channel == 2 || side->channels > 1);
}

void FrameReader::copyMonoChannels (juce::AudioBuffer<float>& buffer, int start, int count) const
{
    if (main->channels == 1)
        buffer.copyFrom (1, start, buffer, 0, start, count);

    if (side != nullptr && side->channels == 1)
        buffer.copyFrom (3, start, buffer, 2, start, count);
}

bool FrameReader::fillStaging (int framesWanted, bool looping)
{
    if (staging.getNumSamples() < framesWanted + 512)
    {
        juce::AudioBuffer<float> larger (numChannels, framesWanted + 512);
        larger.clear();

        if (stagingFrames > 0)
            for (int c = 0; c < numChannels; ++c)
                larger.copyFrom (c, 0, staging, c, stagingStart, stagingFrames);

        staging = std::move (larger);
        stagingStart = 0;
    }
    else if (stagingStart + framesWanted > staging.getNumSamples())
    {
        for (int c = 0; c < numChannels; ++c)
            std::memmove (staging.getWritePointer (c), staging.getReadPointer (c, stagingStart), (size_t) stagingFrames * sizeof (float));

        stagingStart = 0;
    }

    while (stagingFrames < framesWanted)
    {
        const auto at = stagingStart + stagingFrames;

        if (nextFrame >= main->length)
        {
            if (looping)
            {
                nextFrame = 0;
                continue;
            }

            if (ratio == 1.0)
                return true;

            // Past the end the interpolator reads silence, until the source's last frames are out.
            const auto silence = framesWanted - stagingFrames;

            for (int c = 0; c < numChannels; ++c)
                staging.clear (c, at, silence);

            filterStaging (at, silence);
            stagingFrames += silence;
            paddedFrames += silence;
            return true;
        }

        const auto count = (int) juce::jmin ((juce::int64) (framesWanted - stagingFrames), main->length - nextFrame);
        float* mainDestination[2] = { staging.getWritePointer (0, at), staging.getWritePointer (1, at) };

        if (! main->reader->read (mainDestination, juce::jmin (2, main->channels), nextFrame, count))
            return false;

        staging.clear (2, at, count);
        staging.clear (3, at, count);

        // The sidechain alongside, silent after its end.
        if (side != nullptr && nextFrame < side->length)
        {
            const auto sideCount = (int) juce::jmin ((juce::int64) count, side->length - nextFrame);
            float* sideDestination[2] = { staging.getWritePointer (2, at), staging.getWritePointer (3, at) };

            if (! side->reader->read (sideDestination, juce::jmin (2, side->channels), nextFrame, sideCount))
                return false;
        }

        filterStaging (at, count);
        nextFrame += count;
        stagingFrames += count;
    }

    return true;
}

int FrameReader::read (juce::AudioBuffer<float>& destination, int numFrames, bool looping)
{
    if (main == nullptr || ended)
        return 0;

    if (ratio == 1.0)
    {
        if (! fillStaging (numFrames, looping))
            return -1;

        const auto made = juce::jmin (numFrames, stagingFrames);

        for (int c = 0; c < numChannels; ++c)
            if (carriesItsOwn (c))
                destination.copyFrom (c, 0, staging, c, stagingStart, made);
            else if (c >= 2 && side == nullptr)
                destination.clear (c, 0, made);

        copyMonoChannels (destination, 0, made);

        stagingStart += made;
        stagingFrames -= made;
        ended = made < numFrames;
        return made;
    }

    if (! fillStaging ((int) std::ceil (numFrames * ratio) + 8, looping))
        return -1;

    int used = 0;

    for (int c = 0; c < numChannels; ++c)
        if (carriesItsOwn (c))
            used = resamplers[(size_t) c].process (ratio, staging.getReadPointer (c, stagingStart), destination.getWritePointer (c), numFrames);
        else if (c >= 2 && side == nullptr)
            destination.clear (c, 0, numFrames);

    copyMonoChannels (destination, 0, numFrames);

    stagingStart += used;
    stagingFrames -= used;
    framesUsed += used;

    // Once the source's last frame has come through the filter's and the interpolator's delay.
    ended = paddedFrames > 0 && framesUsed >= (main->length - startFrame) + resamplerLatency + antiAliasDelay;
    return numFrames;
}
