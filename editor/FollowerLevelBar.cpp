/*
 * Polls an atomic level on a timer and draws it as a bar filled from the bottom. The timer runs
 * only while the bar is showing, and the atomic passed in must outlive the bar.
 */
#include "editor/FollowerLevelBar.h"

#include "editor/EditorControls.h"

FollowerLevelBar::FollowerLevelBar (const std::atomic<float>& level) : source (level)
{
    setInterceptsMouseClicks (false, false);
}

FollowerLevelBar::~FollowerLevelBar()
{
    stopTimer();
}

void FollowerLevelBar::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colour (EditorControls::nearBlack));
    g.fillRoundedRectangle (area, 2.0f);

    const auto filled = area.reduced (2.0f);
    g.setColour (juce::Colour (EditorControls::orange));
    // The top edge moves and the bottom stays: in a bar 62 high the inner area is 58, so a level
    // of 0.25 fills 14.5 pixels.
    g.fillRect (filled.withTop (filled.getBottom() - filled.getHeight() * juce::jlimit (0.0f, 1.0f, shown)));
}

void FollowerLevelBar::visibilityChanged()
{
    followShowing();
}

void FollowerLevelBar::parentHierarchyChanged()
{
    followShowing();
}

void FollowerLevelBar::followShowing()
{
    // isShowing also takes the parents into account, so a visible bar on a hidden page does not
    // poll.
    if (isShowing())
        startTimerHz (30);
    else
        stopTimer();
}

void FollowerLevelBar::timerCallback()
{
    // A level too small to move the bar by a pixel is no reason to paint.
    const auto level = source.load();

    // The threshold is half a pixel, about 0.008 for a height of 62. The shown level stays as it
    // is when a change is skipped, so slow drifts add up until they are drawn.
    if (std::abs (level - shown) * (float) getHeight() >= 0.5f)
    {
        shown = level;
        repaint();
    }
}
