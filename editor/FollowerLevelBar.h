#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/**
    A vertical bar that shows the envelope follower's level, 0 (empty, -60 dBFS) to 1 (full,
    0 dBFS), as the audio thread leaves it after each block. It reads the level 30 times a
    second, and only while it shows.
*/
class FollowerLevelBar : public juce::Component,
                         private juce::Timer
{
public:
    explicit FollowerLevelBar (const std::atomic<float>& level);
    ~FollowerLevelBar() override;

    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    /** Reads the level while the bar shows, and not otherwise; its page calls this as it
        shows or hides. */
    void followShowing();

    /** The level shown by the last paint. */
    float getShownLevel() const noexcept { return shown; }

private:
    void timerCallback() override;

    const std::atomic<float>& source;
    float shown = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FollowerLevelBar)
};
