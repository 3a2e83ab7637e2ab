/*
 * Picks editor scales from the fixed percentage list. Both searches walk that ascending list from
 * its end, so the first match is the largest. With no match they return the smallest entry, so
 * callers can get a scale that does not fit.
 */
#include "editor/EditorScale.h"

#include <cmath>

float EditorScale::listedAtOrBelow (float scale) noexcept
{
    for (auto percent = choicesInPercent.rbegin(); percent != choicesInPercent.rend(); ++percent)
        if ((float) *percent / 100.0f <= scale)
            return (float) *percent / 100.0f;

    // Reached below 0.75, and also for NaN, which fails every comparison above.
    return (float) choicesInPercent.front() / 100.0f;
}

float EditorScale::listedWithin (juce::Rectangle<int> layout, int width, int height) noexcept
{
    return largestThatFits (maximum, layout, { width, height });
}

bool EditorScale::fits (float scale, juce::Rectangle<int> layout, juce::Rectangle<int> area, juce::BorderSize<int> around) noexcept
{
    const auto size = sizeOf (layout, scale);
    return size.getWidth() + around.getLeftAndRight() <= area.getWidth()
        && size.getHeight() + around.getTopAndBottom() <= area.getHeight();
}

juce::Rectangle<int> EditorScale::sizeOf (juce::Rectangle<int> layout, float scale) noexcept
{
    // Halves round away from zero: a height of 110 at 1.25 gives 137.5, so 138; fits() tests these
    // rounded pixels.
    return { (int) std::lround ((float) layout.getWidth() * scale), (int) std::lround ((float) layout.getHeight() * scale) };
}

float EditorScale::largestThatFits (float wanted, juce::Rectangle<int> layout, juce::Rectangle<int> area,
                                    juce::BorderSize<int> around) noexcept
{
    wanted = listedAtOrBelow (wanted);

    for (auto percent = choicesInPercent.rbegin(); percent != choicesInPercent.rend(); ++percent)
        if (const auto scale = (float) *percent / 100.0f; scale <= wanted && fits (scale, layout, area, around))
            return scale;

    return (float) choicesInPercent.front() / 100.0f;
}

juce::String EditorScale::toText (float scale)
{
    // Rounding keeps a product just under a whole percent from showing one less.
    return juce::String (juce::roundToInt (scale * 100.0f)) + " %";
}
