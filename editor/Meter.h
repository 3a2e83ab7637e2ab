#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/**
    A vertical level bar from −48 dBFS (empty) to 0 dBFS (full, with a red top), repainted
    every 20 ms from a level value that the audio thread keeps up to date, unless the bar
    is empty and stays empty.

    Each paint also decays the shared value, so the bar falls away (about 17.7 dB per
    second) once the audio stops. Reading and decaying is one compare-and-exchange, so a
    block peak stored meanwhile by the audio thread is never overwritten.
*/
class Meter : public juce::Component,
              private juce::Timer
{
public:
    /** Creates an unbound meter and starts its 20 ms timer. */
    Meter();

    ~Meter() override;

    /** Shows the given level (linear peak, 1.0 = full scale) and resets it to 0. */
    void setSource (std::atomic<float>& level);

    void paint (juce::Graphics& g) override;

    void resized() override;

    /** The factor applied to the shared level at each paint. */
    static const float decay;

    /** The timer's period while the bar moves, and while it stays empty. */
    static constexpr int intervalMs = 20, restIntervalMs = 100;

private:
    void timerCallback() override;
    float barHeightFor (float level) const noexcept;

    int cachedWidth = 1;
    int cachedHeight = 1;
    std::atomic<float>* source = nullptr;
    bool barShown = true; // whether the last paint drew a bar; the first tick always paints

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meter)
};
