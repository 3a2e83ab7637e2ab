#include "editor/Meter.h"

#include <cmath>

const float Meter::decay = std::pow (0.36f, 0.04f);

Meter::Meter()
{
    setSize (1, 1);
    startTimer (intervalMs);
}

Meter::~Meter()
{
    stopTimer();
}

void Meter::setSource (std::atomic<float>& level)
{
    source = &level;
    level.store (0.0f);
}

void Meter::resized()
{
    cachedWidth = getWidth();
    cachedHeight = getHeight();
}

float Meter::barHeightFor (float level) const noexcept
{
    const auto height = (float) cachedHeight;
    const auto decibels = level > 0.0f ? juce::jmax (20.0f * std::log10 (level), -100.0f) : -100.0f;
    return juce::jlimit (0.0f, height - 2.0f, (height - 2.0f) * (decibels + 48.0f) / 48.0f);
}

void Meter::timerCallback()
{
    // An empty bar that would stay empty needs no paint, so a meter at rest costs nothing
    // (a paint also repaints the editor behind it). While the bar shows anything it is
    // painted every tick, and each paint decays the level as before.
    // At rest the timer also slows down, so that it wakes the program five times a second
    // instead of fifty; a level arriving then shows within 100 ms.
    if (! barShown && barHeightFor (source != nullptr ? source->load() : 0.0f) <= 0.0f)
    {
        if (getTimerInterval() != restIntervalMs)
            startTimer (restIntervalMs);

        return;
    }

    if (getTimerInterval() != intervalMs)
        startTimer (intervalMs);

    repaint();
}

void Meter::paint (juce::Graphics& g)
{
    const auto width = (float) cachedWidth;
    const auto height = (float) cachedHeight;

    g.setColour (juce::Colour (0xff333333));
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, 5.0f);

    if (source == nullptr)
    {
        barShown = false;
        return;
    }

    // Read and decay in one step: if the audio thread stores a new peak in between, the
    // exchange fails, and the new peak is read and decayed instead of being lost.
    auto level = source->load();

    while (! source->compare_exchange_weak (level, level * decay))
    {
    }

    const auto decibels = level > 0.0f ? juce::jmax (20.0f * std::log10 (level), -100.0f) : -100.0f;
    const auto barHeight = barHeightFor (level);
    barShown = barHeight > 0.0f;

    juce::ColourGradient gradient (juce::Colour (0xff086600), 0.0f, height,
                                   juce::Colour (decibels >= 0.0f ? 0xff7e0000 : 0xfffbb031), 0.0f, 0.0f, false);
    gradient.addColour (0.8, juce::Colour (0xfffbb031));
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (1.0f, height - 1.0f - barHeight, width - 2.0f, barHeight, 5.0f);
}
