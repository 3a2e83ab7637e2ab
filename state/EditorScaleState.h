#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/**
    The editor's size as a factor of its layout, from 75 % to 200 %, as an instance's state
    keeps it. It is a view setting, not a parameter: it changes no sound, no host automates
    it and presets leave it alone, but an instance's state keeps it (whole percent, in the
    attribute "editorScale"), so a session opens its editor at the size it had.
*/
class EditorScaleState
{
public:
    static constexpr float minimum = 0.75f, maximum = 2.0f, standard = 1.0f;

    /** A scale within the limits; anything that is no number is the standard size. */
    static float limited (float scale) noexcept;

    /** The scale as an instance's state keeps it: whole percent, "150". */
    static juce::String toStateText (float scale);

    /** A scale from the state's text, or nothing for text that is not a whole percentage. */
    static std::optional<float> fromStateText (const juce::String& text);
};
