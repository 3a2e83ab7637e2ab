/*
 * Draws a percentage bar on standard error and redraws it only when the whole percentage changes,
 * so update() can be called often; finish() comes last because it ends the line.
 */
#include "cli/ProgressDisplay.h"

#include <cstdio>
#include <unistd.h>

// A total of at least 1 keeps update() from dividing by zero when there is nothing to do.
ProgressDisplay::ProgressDisplay (juce::int64 totalUnits, bool quiet)
    : total (juce::jmax ((juce::int64) 1, totalUnits)),
      enabled (! quiet && isatty (STDERR_FILENO) != 0)
{
}

void ProgressDisplay::update (juce::int64 unitsDone)
{
    if (! enabled)
        return;

    const auto percent = (int) juce::jlimit ((juce::int64) 0, (juce::int64) 100, unitsDone * 100 / total);

    if (percent == lastPercent)
        return;

    lastPercent = percent;
    constexpr int width = 40;
    // At 50 percent this is 20 of the 40 cells.
    const auto filled = percent * width / 100;
    std::fprintf (stderr, "\r[%s%s] %3d%%", juce::String::repeatedString ("#", filled).toRawUTF8(),
                  juce::String::repeatedString (" ", width - filled).toRawUTF8(), percent);
    std::fflush (stderr);
}

void ProgressDisplay::finish (juce::int64 unitsDone)
{
    if (! enabled)
        return;

    update (unitsDone);
    std::fprintf (stderr, "\n");
}
