#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

/**
    The editor's size as a factor of its layout, from 75 % to 200 %. It is a view setting,
    not a parameter: it changes no sound, no host automates it and presets leave it alone,
    but an instance's state keeps it, so a session opens its editor at the size it had.
*/
class EditorScale
{
public:
    static constexpr float minimum = 0.75f, maximum = 2.0f, standard = 1.0f;

    /** The sizes the header's list offers, in percent. */
    static constexpr std::array<int, 6> choicesInPercent { 75, 100, 125, 150, 175, 200 };

    /** A scale within the limits; anything that is no number is the standard size. */
    static float limited (float scale) noexcept;

    /** The scale at which a layout of the given size fills as much of the given area as it
        can without leaving it (the aspect is kept), within the limits. */
    static float toFit (juce::Rectangle<int> layout, int width, int height) noexcept;

    /** How the list shows a scale: "150 %". */
    static juce::String toText (float scale);

    /** The scale as an instance's state keeps it: whole percent, "150". */
    static juce::String toStateText (float scale);

    /** A scale from the state's text, or nothing for text that is not a whole percentage. */
    static std::optional<float> fromStateText (const juce::String& text);
};
