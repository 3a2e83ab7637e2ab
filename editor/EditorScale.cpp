/*
 * Converts between layout sizes, screen areas and scale factors. The functions keep no state, and
 * largestThatFits measures its candidates with sizeOf, so a size is judged with the same rounding
 * it is given.
 */
#include "editor/EditorScale.h"

#include <cmath>

float EditorScale::toFit (juce::Rectangle<int> layout, int width, int height) noexcept
{
    // An empty layout would mean dividing by zero below.
    if (layout.isEmpty())
        return standard;

    // The tighter direction decides: an 800 × 600 layout in 1000 × 600 gives min (1.25, 1.0) =
    // 1.0.
    return limited (juce::jmin ((float) width / (float) layout.getWidth(), (float) height / (float) layout.getHeight()));
}

juce::Rectangle<int> EditorScale::sizeOf (juce::Rectangle<int> layout, float scale) noexcept
{
    return { (int) std::lround ((float) layout.getWidth() * scale), (int) std::lround ((float) layout.getHeight() * scale) };
}

float EditorScale::largestThatFits (float wanted, juce::Rectangle<int> layout, juce::Rectangle<int> area,
                                    juce::BorderSize<int> around) noexcept
{
    // The border is added after scaling, since a window's frame does not grow with the layout.
    const auto fits = [&] (float scale)
    {
        const auto size = sizeOf (layout, scale);
        return size.getWidth() + around.getLeftAndRight() <= area.getWidth()
            && size.getHeight() + around.getTopAndBottom() <= area.getHeight();
    };

    if (fits (wanted))
        return wanted;

    // Goes from the largest size down. If 1.5 does not fit, 200, 175 and 150 are passed over and
    // 125 is tried first.
    for (auto percent = choicesInPercent.rbegin(); percent != choicesInPercent.rend(); ++percent)
        if (const auto scale = (float) *percent / 100.0f; scale < wanted && fits (scale))
            return scale;

    // This is returned even if it does not fit.
    return (float) choicesInPercent.front() / 100.0f;
}

juce::String EditorScale::toText (float scale)
{
    return juce::String (juce::roundToInt (scale * 100.0f)) + " %";
}
