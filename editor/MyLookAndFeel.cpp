#include "editor/MyLookAndFeel.h"

#include <cmath>

void MyLookAndFeel::setNumTicks (int newNumTicks) noexcept
{
    numTicks = newNumTicks;
}

void MyLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                      float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto halfWidth = (float) width * 0.5f;
    const auto halfHeight = (float) height * 0.5f;
    const auto radius = (juce::jmin (halfWidth, halfHeight) - 3.0f) * 0.85f;
    const auto centreX = (float) x + halfWidth;
    const auto centreY = (float) y + halfHeight;
    const juce::Rectangle<float> knob (centreX - radius, centreY - radius, 2.0f * radius, 2.0f * radius);
    const auto top = knob.getTopLeft();
    const auto bottom = knob.getBottomLeft();

    // Body: light at the top, dark at the bottom.
    g.setGradientFill ({ knobLightColour, top, knobDarkColour.brighter (0.05f), bottom, false });
    g.fillEllipse (knob);

    // Rim: the reverse, so the edge catches the light.
    g.setGradientFill ({ knobLightColour.brighter (0.2f), top, knobDarkColour.darker (0.05f), bottom, false });
    g.drawEllipse (knob, 1.5f);

    // Pointer: a short bar from the rim towards the centre.
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    juce::Path pointer;
    pointer.addRectangle (-1.0f, -radius, 2.0f, radius * 0.33f);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));
    g.setGradientFill ({ pointerColour, top, pointerColour.darker (0.2f), bottom, false });
    g.fillPath (pointer);

    // Scale dots just outside the knob, through the slider's own skew so that each marks
    // one of numTicks equally spaced values of its range.
    juce::Path dot;
    dot.addEllipse (-1.5f, -radius * 1.1764705882352942f, 3.0f, 3.0f);
    g.setColour (tickColour);
    const auto skew = slider.getSkewFactor();

    for (int i = 0; i < numTicks; ++i)
    {
        const auto t = numTicks > 1 ? (float) i / (float) (numTicks - 1) : 0.0f;
        const auto position = std::pow ((double) t, skew);
        const auto tickAngle = rotaryStartAngle + (rotaryEndAngle - rotaryStartAngle) * (float) position;
        auto tick = dot;
        tick.applyTransform (juce::AffineTransform::rotation (tickAngle).translated (centreX, centreY));
        g.fillPath (tick);
    }
}
