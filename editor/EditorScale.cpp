#include "editor/EditorScale.h"

#include <cmath>

float EditorScale::limited (float scale) noexcept
{
    return std::isfinite (scale) ? juce::jlimit (minimum, maximum, scale) : standard;
}

float EditorScale::toFit (juce::Rectangle<int> layout, int width, int height) noexcept
{
    if (layout.isEmpty())
        return standard;

    return limited (juce::jmin ((float) width / (float) layout.getWidth(), (float) height / (float) layout.getHeight()));
}

juce::String EditorScale::toText (float scale)
{
    return juce::String (juce::roundToInt (scale * 100.0f)) + " %";
}

juce::String EditorScale::toStateText (float scale)
{
    return juce::String (juce::roundToInt (limited (scale) * 100.0f));
}

std::optional<float> EditorScale::fromStateText (const juce::String& text)
{
    // Whole percent only, written by this program: no locale's decimal comma can enter.
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || trimmed.length() > 3 || ! trimmed.containsOnly ("0123456789"))
        return std::nullopt;

    return limited ((float) trimmed.getIntValue() / 100.0f);
}
