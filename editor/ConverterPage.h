#pragma once

#include "editor/EditorControls.h"
#include "editor/MyLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/**
    The converter's controls, a page of the strip below the editor's original layout: the
    rate unit, the rate in hertz, anti-alias (of the hold and of the bit depth), the
    quantiser's curve, dither and jitter.
*/
class ConverterPage : public juce::Component
{
public:
    explicit ConverterPage (juce::AudioProcessorValueTreeState& state);
    ~ConverterPage() override;

    /** Whether the hold counts in hertz (Rate Hz) rather than samples (the RATE knob). */
    bool isRateInHz() const;

    /** Rate Hz is usable in Hz mode only. */
    void updateDependentStates();

    /** The controls in the order the keyboard visits them, with what a screen reader says. */
    std::vector<std::pair<juce::Component*, const char*>> controlsInTabOrder() const;

private:
    enum { rateHzKnob, jitterKnob, numLooks };

    std::array<MyLookAndFeel, numLooks> looks;
    EditorControls controls;

    juce::ComboBox* rateUnitList = nullptr;
    juce::Slider* rateHzSlider = nullptr;
    juce::ToggleButton* antialiasToggle = nullptr;
    juce::ToggleButton* antialiasDepthToggle = nullptr;
    juce::ComboBox* curveList = nullptr;
    juce::ToggleButton* ditherToggle = nullptr;
    juce::Slider* jitterSlider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConverterPage)
};
