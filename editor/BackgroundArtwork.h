#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The editor's background drawn as vectors, for every size but 100 %: the diagonal grey
    gradient, the bar logo, the product name with its soft shadow and the lines at the top
    right, where the background picture has them (scripts/make-background.sh draws the
    picture with the same measures). At 100 % the editor draws the picture itself, pixel
    for pixel; blown up, a 750-pixel picture would be blurred.
*/
class BackgroundArtwork
{
public:
    /** Draws the artwork over the given area of the layout (in layout coordinates; the
        graphics context carries the editor's scale). */
    static void paint (juce::Graphics& g, juce::Rectangle<float> area);

private:
    static void paintBars (juce::Graphics& g, float yScale);
    static void paintName (juce::Graphics& g, float yScale);
    static void paintLines (juce::Graphics& g, float yScale);
};
