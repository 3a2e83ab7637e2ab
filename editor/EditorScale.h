#pragma once

#include "state/EditorScaleState.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/**
    The editor's size as a factor of its layout, as the editor offers and fits it; the
    limits and the form an instance's state keeps it in are EditorScaleState's.
*/
class EditorScale
{
public:
    static constexpr float minimum = EditorScaleState::minimum, maximum = EditorScaleState::maximum,
                           standard = EditorScaleState::standard;

    /** The sizes the header's list offers, in percent. */
    static constexpr std::array<int, 6> choicesInPercent { 75, 100, 125, 150, 175, 200 };

    /** A scale within the limits; anything that is no number is the standard size. */
    static float limited (float scale) noexcept { return EditorScaleState::limited (scale); }

    /** The largest listed scale at or below the given one, or the smallest listed: the
        editor is only ever at a listed size (a kept scale from before may be another). */
    static float listedAtOrBelow (float scale) noexcept;

    /** The largest listed scale at which the layout fits into the given size, or the
        smallest listed: what the editor takes when a host gives it another size. */
    static float listedWithin (juce::Rectangle<int> layout, int width, int height) noexcept;

    /** True if the layout at the scale, with the border around it, fits the area. */
    static bool fits (float scale, juce::Rectangle<int> layout, juce::Rectangle<int> area,
                      juce::BorderSize<int> around = {}) noexcept;

    /** A layout's size at a scale, rounded to whole pixels. */
    static juce::Rectangle<int> sizeOf (juce::Rectangle<int> layout, float scale) noexcept;

    /** The scale an editor opens at on a screen: the wanted one (or the listed one below
        it) if the layout at that scale, with the border around it (a window's title bar and
        frame), fits the area, or else the largest listed size below it that fits, or else
        the smallest listed size. */
    static float largestThatFits (float wanted, juce::Rectangle<int> layout, juce::Rectangle<int> area,
                                  juce::BorderSize<int> around = {}) noexcept;

    /** How the list shows a scale: "150 %". */
    static juce::String toText (float scale);
};
