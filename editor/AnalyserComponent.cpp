#include "editor/AnalyserComponent.h"

#include <cmath>

AnalyserComponent::AnalyserComponent()
{
    setOpaque (true);
}

AnalyserComponent::~AnalyserComponent()
{
    stopTimer();
}

void AnalyserComponent::pushSample (float sample) noexcept
{
    if (fifoFill == fftSize)
    {
        // Hand the block over only when the previous one has been drawn; otherwise drop it.
        if (! blockReady.load (std::memory_order_acquire))
        {
            std::fill (fftBlock.begin(), fftBlock.end(), 0.0f);
            std::copy (sampleFifo.begin(), sampleFifo.end(), fftBlock.begin());
            blockReady.store (true, std::memory_order_release);
        }

        fifoFill = 0;
    }

    sampleFifo[(size_t) fifoFill++] = sample;
}

void AnalyserComponent::pushSamples (const float* samples, int numSamples) noexcept
{
    while (numSamples > 0)
    {
        // The hand-over happens where pushSample() would make it: when a sample arrives at a
        // full FIFO.
        if (fifoFill == fftSize)
        {
            pushSample (*samples++);
            --numSamples;
            continue;
        }

        const auto count = juce::jmin (numSamples, fftSize - fifoFill);
        std::copy (samples, samples + count, sampleFifo.begin() + fifoFill);
        fifoFill += count;
        samples += count;
        numSamples -= count;
    }
}

void AnalyserComponent::parentHierarchyChanged()
{
    if (getParentComponent() == nullptr)
    {
        stopTimer();
        idleTicks = 0;
    }
    else if (! isTimerRunning())
    {
        startTimer (intervalMs);
    }
}

void AnalyserComponent::timerCallback()
{
    // An editor that exists but is not on screen (a closed or minimised plugin window that
    // the host keeps) needs no curve: only the check, at the resting rate.
    if (! isShowing())
    {
        if (idleTicks < idleTicksBeforeRest)
        {
            idleTicks = idleTicksBeforeRest;
            startTimer (restIntervalMs);
        }

        return;
    }

    drawPendingBlock();
}

void AnalyserComponent::drawPendingBlock()
{
    // Without audio nothing arrives: the timer then slows to four checks a second, so an
    // idle editor does not keep waking the program up.
    if (! blockReady.load (std::memory_order_acquire))
    {
        if (idleTicks < idleTicksBeforeRest && ++idleTicks == idleTicksBeforeRest)
            startTimer (restIntervalMs);

        return;
    }

    if (idleTicks >= idleTicksBeforeRest)
        startTimer (intervalMs);

    idleTicks = 0;

    // A curve that did not move (silence streaming in) needs no paint.
    const auto previous = scopeLevels;
    computeScope();
    blockReady.store (false, std::memory_order_release);

    if (scopeLevels != previous)
        repaint();
}

void AnalyserComponent::computeScope()
{
    hannWindow.multiplyWithWindowingTable (fftBlock.data(), (size_t) fftSize);
    fft.performFrequencyOnlyForwardTransform (fftBlock.data());

    constexpr float minimumDb = -48.0f;
    constexpr float maximumDb = 24.0f;
    const auto reference = juce::Decibels::gainToDecibels ((float) fftSize);

    for (int i = 0; i < scopeSize; ++i)
    {
        // A skewed axis spreads the low bins over more of the width.
        const auto proportion = 1.0f - std::exp (std::log (1.0f - (float) i / (float) scopeSize) * 0.2f);
        const auto bin = juce::jlimit (0, fftSize / 2, (int) (proportion * (float) fftSize * 0.5f));
        const auto level = juce::Decibels::gainToDecibels (fftBlock[(size_t) bin]) - reference;
        scopeLevels[(size_t) i] = (juce::jlimit (minimumDb, maximumDb, level) - minimumDb) / (maximumDb - minimumDb);
    }
}

void AnalyserComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff262626));
    g.setOpacity (1.0f);
    g.setColour (juce::Colour (0xfff7931e));

    const auto width = getWidth();
    const auto height = (float) getHeight();
    auto pointAt = [&] (int k)
    {
        return juce::Point<float> ((float) (k * width / (scopeSize - 1)), height - scopeLevels[(size_t) k] * height);
    };

    for (int i = 1; i < scopeSize; ++i)
        g.drawLine ({ pointAt (i - 1), pointAt (i) });
}
