#pragma once

#include "editor/EditorControls.h"
#include "editor/MyLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/**
    Width and asymmetry, a page of the strip below the editor's original layout: how much
    longer the right channel holds (spread), how far its LFOs run ahead of the left's, and
    the bias that crushes the signal's two halves with different depths.
*/
class WidthPage : public juce::Component
{
public:
    explicit WidthPage (juce::AudioProcessorValueTreeState& state);
    ~WidthPage() override;

    /** The controls in the order the keyboard visits them, with what a screen reader says. */
    std::vector<std::pair<juce::Component*, const char*>> controlsInTabOrder() const;

private:
    static constexpr int numKnobs = 3;

    std::array<MyLookAndFeel, numKnobs> looks;
    EditorControls controls;
    std::array<juce::Slider*, numKnobs> knobs {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidthPage)
};
