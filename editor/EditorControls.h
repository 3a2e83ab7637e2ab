#pragma once

#include "editor/Meter.h"
#include "editor/MyLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/**
    Makes the editor's controls, in the editor's style, as children of one component (the
    editor, or a page of its strip), and binds them to their parameters: each bound control
    takes the parameter's identifier as its component ID and its description as its
    tooltip, and a knob reads typed values with their units ("8 bit", "1.2k").

    Owns what it makes. On destruction the attachments go first, then the controls; any
    look-and-feel they use must outlive this.
*/
class EditorControls
{
public:
    /** The colours of the editor's style. */
    static constexpr juce::uint32 orange = 0xfff7931e, grey = 0xff808080, darkGrey = 0xff333333,
                                  nearBlack = 0xff1a1a1a, black = 0xff000000, inactiveThumb = 0xff263238;

    static constexpr auto rotary = juce::Slider::RotaryHorizontalVerticalDrag;

    enum class SliderColours { full, knob, toggle };

    /** Makes the controls as children of parent, bound to parameters of state; lists and
        buttons report to the listeners given (either may be null). */
    EditorControls (juce::Component& parent, juce::AudioProcessorValueTreeState& state,
                    juce::ComboBox::Listener* listListener = nullptr, juce::Button::Listener* buttonListener = nullptr);

    ~EditorControls();

    juce::GroupComponent& addGroup (const char* name, const char* title, juce::Rectangle<int> bounds, bool titleLeft);
    juce::Slider& addSlider (const char* name, juce::Slider::SliderStyle style, int textBoxWidth,
                             juce::Rectangle<int> bounds, SliderColours colours);
    juce::Label& addLabel (const char* name, const char* text, float fontHeight, juce::Justification justification,
                           juce::Rectangle<int> bounds, bool greyText = true);
    juce::ComboBox& addList (const char* name, const juce::StringArray& items, juce::Rectangle<int> bounds);
    juce::ToggleButton& addToggle (const char* name, const char* text, juce::Rectangle<int> bounds);
    juce::TextButton& addTextButton (const char* name, const char* text, juce::Rectangle<int> bounds);
    Meter& addMeter (const char* name, juce::Rectangle<int> bounds);

    /** A strip page's knob: 75 × 70 at x, its label below it, bound to the parameter, with
        the look given that many ticks. */
    juce::Slider& addPageKnob (const char* name, const char* label, const char* parameterID, int x,
                               MyLookAndFeel& look, int ticks);

    /** Adds a child made elsewhere, shown, owned here. */
    template <typename ComponentType>
    ComponentType& addChild (std::unique_ptr<ComponentType> component)
    {
        auto& result = *component;
        parent.addAndMakeVisible (result);
        children.push_back (std::move (component));
        return result;
    }

    /** Binds the control to the parameter, whose identifier becomes its component ID. */
    void attach (const char* parameterID, juce::Slider& slider);
    void attach (const char* parameterID, juce::ComboBox& list);
    void attach (const char* parameterID, juce::Button& button);

    /** Shows a knob's look as usable or not. */
    static void showKnobActive (MyLookAndFeel& look, bool active);

private:
    juce::Component& parent;
    juce::AudioProcessorValueTreeState& state;
    juce::ComboBox::Listener* lists;
    juce::Button::Listener* buttons;

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> listAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

    // Every child, owned in creation (and stacking) order.
    std::vector<std::unique_ptr<juce::Component>> children;

    JUCE_DECLARE_NON_COPYABLE (EditorControls)
};
