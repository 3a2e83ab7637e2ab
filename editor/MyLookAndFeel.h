#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The knob drawing: a dark, softly shaded disc with a thin two-tone rim, an orange pointer
    bar and a ring of small dots marking equally spaced values of the knob's (possibly
    skewed) range. Everything else is drawn as by juce::LookAndFeel_V4.

    The colours are public and read at every drawing; the editor rewrites them to show a
    knob as inactive.
*/
class MyLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Creates the look with 21 scale dots and the default colours. */
    MyLookAndFeel() = default;

    /** Sets the number of scale dots drawn around each knob (0 or less draws none). */
    void setNumTicks (int newNumTicks) noexcept;

    int getNumTicks() const noexcept { return numTicks; }

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    /** The pointer colour of an active knob. */
    static constexpr juce::uint32 activePointerColour = 0xfff7971e;

    /** Upper colour of the knob body and base of the rim's upper colour. */
    juce::Colour knobLightColour { 0xff333333 };

    /** Base of the body's lower colour and of the rim's lower colour. */
    juce::Colour knobDarkColour { 0xff1a1a1a };

    /** Upper colour of the pointer bar. */
    juce::Colour pointerColour { activePointerColour };

    /** Colour of the scale dots. */
    juce::Colour tickColour { 0xff808080 };

private:
    int numTicks = 21;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyLookAndFeel)
};
