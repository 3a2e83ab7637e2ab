#include "editor/EditorScale.h"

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
