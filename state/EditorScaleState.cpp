#include "state/EditorScaleState.h"

#include <cmath>

float EditorScaleState::limited (float scale) noexcept
{
    return std::isfinite (scale) ? juce::jlimit (minimum, maximum, scale) : standard;
}

juce::String EditorScaleState::toStateText (float scale)
{
    return juce::String (juce::roundToInt (limited (scale) * 100.0f));
}

std::optional<float> EditorScaleState::fromStateText (const juce::String& text)
{
    // Whole percent only, written by this program: no locale's decimal comma can enter.
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || trimmed.length() > 3 || ! trimmed.containsOnly ("0123456789"))
        return std::nullopt;

    return limited ((float) trimmed.getIntValue() / 100.0f);
}
