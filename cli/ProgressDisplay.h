#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/**
    A one-line progress bar on standard error, redrawn in place; silent when standard
    error is not a terminal or when asked to be quiet.
*/
class ProgressDisplay
{
public:
    /** Creates a display for the given total; enabled only on a terminal and when not quiet. */
    ProgressDisplay (juce::int64 totalUnits, bool quiet);

    /** Redraws the bar for the units done so far. */
    void update (juce::int64 unitsDone);

    /** Draws the final state and ends the line. */
    void finish (juce::int64 unitsDone);

private:
    juce::int64 total;
    bool enabled;
    int lastPercent = -1;
};
