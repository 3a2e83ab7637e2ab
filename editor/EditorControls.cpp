/*
 * Builds styled JUCE components and ties them to parameters. The add methods construct a control
 * and pass it to addChild, which shows it in the parent and keeps ownership. They then style and
 * place it, and return a reference that stays valid until this object is destroyed. An attach
 * overload afterwards gives the control its ID, tooltip and two-way link to the parameter. A
 * control should be complete before it is attached, because the link sets it to the parameter's
 * current value at once. addPageKnob runs the whole sequence for one knob and its label.
 */
#include "editor/EditorControls.h"

#include "editor/ValueTextParser.h"
#include "parameters/ParameterDescriptions.h"
#include "text/NumberText.h"

EditorControls::EditorControls (juce::Component& parentComponent, juce::AudioProcessorValueTreeState& parameterState,
                                juce::ComboBox::Listener* listListener, juce::Button::Listener* buttonListener)
    : parent (parentComponent), state (parameterState), lists (listListener), buttons (buttonListener)
{
}

EditorControls::~EditorControls()
{
    // An attachment unregisters itself from its control as it is destroyed, so the controls must
    // still exist here. Leaving this to the members' own destruction would reverse the order:
    // children is declared last and so would go first.
    sliderAttachments.clear();
    listAttachments.clear();
    buttonAttachments.clear();

    // The controls go in creation order. A JUCE component removes itself from its parent when
    // deleted, so the parent must still be alive at this point.
    for (auto& child : children)
        child.reset();
}

juce::GroupComponent& EditorControls::addGroup (const char* name, const char* title, juce::Rectangle<int> bounds, bool titleLeft)
{
    // Only the title is translated. The name stays as given, so code that looks a component up by
    // name works in any language.
    auto& group = addChild (std::make_unique<juce::GroupComponent> (name, juce::translate (title)));

    if (titleLeft)
        group.setTextLabelPosition (juce::Justification::centredLeft);

    group.setColour (juce::GroupComponent::outlineColourId, juce::Colour (nearBlack));
    group.setColour (juce::GroupComponent::textColourId, juce::Colour (orange));
    group.setBounds (bounds);
    return group;
}

juce::Slider& EditorControls::addSlider (const char* name, juce::Slider::SliderStyle style, int textBoxWidth,
                                       juce::Rectangle<int> bounds, SliderColours colours)
{
    auto& slider = addChild (std::make_unique<juce::Slider> (name));
    slider.setSliderStyle (style);

    // A width of 0 or less means no text box. The 80 × 20 in that branch only fills the arguments.
    if (textBoxWidth > 0)
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, 20);
    else
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);

    // The three styles differ in what they override. Both full and toggle colour the background,
    // thumb and track, while knob colours the thumb alone and leaves the rest to the
    // look-and-feel.
    if (colours != SliderColours::knob)
    {
        slider.setColour (juce::Slider::backgroundColourId, juce::Colour (darkGrey));
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (orange));
        slider.setColour (juce::Slider::trackColourId, juce::Colour (nearBlack));
    }
    else
    {
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (orange));
    }

    // A toggle slider keeps the default text box colours, while full and knob get grey text and a
    // near-black outline.
    if (colours != SliderColours::toggle)
    {
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (grey));
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (nearBlack));
    }

    slider.setBounds (bounds);
    return slider;
}

juce::Label& EditorControls::addLabel (const char* name, const char* text, float fontHeight, juce::Justification justification,
                                     juce::Rectangle<int> bounds, bool greyText)
{
    auto& label = addChild (std::make_unique<juce::Label> (name, juce::translate (text)));
    label.setFont (juce::Font (fontHeight, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setJustificationType (justification);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colour (black));
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));

    // Without greyText the label keeps the text colour of its look-and-feel.
    if (greyText)
        label.setColour (juce::Label::textColourId, juce::Colour (grey));

    label.setBounds (bounds);
    return label;
}

juce::ComboBox& EditorControls::addList (const char* name, const juce::StringArray& items, juce::Rectangle<int> bounds)
{
    auto& list = addChild (std::make_unique<juce::ComboBox> (name));
    list.setEditableText (false);
    list.setJustificationType (juce::Justification::centredLeft);
    list.setTextWhenNothingSelected ({});
    list.setTextWhenNoChoicesAvailable (juce::translate ("(no choices)"));

    // Item IDs start at 1 because JUCE keeps 0 for "nothing selected", so the item at index 0 has
    // ID 1. A bound list is matched to its parameter by position, so the items must stand in the
    // order of the parameter's choices.
    for (int i = 0; i < items.size(); ++i)
        list.addItem (juce::translate (items[i]), i + 1);

    // The listener is added after the items and is not owned, so it must stay valid for as long as
    // the list can report to it.
    if (lists != nullptr)
        list.addListener (lists);
    list.setBounds (bounds);
    return list;
}

juce::ToggleButton& EditorControls::addToggle (const char* name, const char* text, juce::Rectangle<int> bounds)
{
    auto& toggle = addChild (std::make_unique<juce::ToggleButton> (name));
    toggle.setButtonText (juce::translate (text));
    toggle.setColour (juce::ToggleButton::textColourId, juce::Colour (grey));
    toggle.setBounds (bounds);
    return toggle;
}

juce::TextButton& EditorControls::addTextButton (const char* name, const char* text, juce::Rectangle<int> bounds)
{
    auto& button = addChild (std::make_unique<juce::TextButton> (name));
    button.setButtonText (juce::translate (text));
    if (buttons != nullptr)
        button.addListener (buttons);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (orange));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (black));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (black));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (black));
    button.setBounds (bounds);
    return button;
}

Meter& EditorControls::addMeter (const char* name, juce::Rectangle<int> bounds)
{
    auto& meter = addChild (std::make_unique<Meter>());
    meter.setName (name);
    meter.setBounds (bounds);
    return meter;
}

// Relies on attach to set the range and value, so the caller passes only position, look and ticks.
// The knob's height of 70 includes its 20 pixel text box.
juce::Slider& EditorControls::addPageKnob (const char* name, const char* label, const char* parameterID, int x,
                                           MyLookAndFeel& look, int ticks)
{
    auto& knob = addSlider (name, rotary, 80, { x, 0, 75, 70 }, SliderColours::full);
    // The label is 100 wide against the knob's 75, so it starts 12 further left to stay centred:
    // at x = 135 it spans 123 to 223, with its middle at 173 against the knob's 172.5. The
    // temporary string lives until the call returns, and the label keeps its own copy of the name.
    addLabel ((juce::String (name) + " Label").toRawUTF8(), label, 14.0f, juce::Justification::centred, { x - 12, 68, 100, 18 });
    attach (parameterID, knob);
    // The tick count is stored in the look, not in the knob, so knobs with different counts cannot
    // share one look.
    look.setNumTicks (ticks);
    // The slider only refers to the look and does not own it.
    knob.setLookAndFeel (&look);
    return knob;
}

void EditorControls::attach (const char* parameterID, juce::Slider& slider)
{
    slider.setComponentID (parameterID);
    slider.setTooltip (juce::translate (ParameterDescriptions::of (parameterID)));
    // The attachment installs its own text conversion on the slider, so it has to be made before
    // the function below is wrapped. Made afterwards, it would overwrite the wrapper.
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider));

    // Typed text that is no number leaves the value alone, instead of reading as 0 and
    // setting the range's minimum; a number with a unit ("8 bit", "-6 dB", "1.2k") counts.
    slider.valueFromTextFunction = [&slider, toValue = slider.valueFromTextFunction] (const juce::String& text)
    {
        // The wrapped conversion takes text, so the parsed number is formatted again before it is
        // passed on. When parsing fails, returning the current value makes the edit a no-op. The
        // slider is captured by reference, which holds because the slider itself stores this
        // function.
        const auto typed = ValueTextParser::parse (text);
        return typed ? toValue (NumberText::format (*typed)) : slider.getValue();
    };
}

void EditorControls::attach (const char* parameterID, juce::ComboBox& list)
{
    list.setComponentID (parameterID);
    list.setTooltip (juce::translate (ParameterDescriptions::of (parameterID)));
    // The attachment works out the selected index from the number of items, so the list must be
    // filled before this call; addList does that before it returns.
    listAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, parameterID, list));
}

void EditorControls::attach (const char* parameterID, juce::Button& button)
{
    button.setComponentID (parameterID);
    button.setTooltip (juce::translate (ParameterDescriptions::of (parameterID)));
    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterID, button));
}

// Only the pointer tells the two states apart: when inactive it takes the same near-black as the
// knob's dark colour. This changes the look alone and repaints nothing, so a knob already on
// screen shows the change at its next paint.
void EditorControls::showKnobActive (MyLookAndFeel& look, bool active)
{
    look.knobLightColour = juce::Colour (darkGrey);
    look.knobDarkColour = juce::Colour (nearBlack);
    look.pointerColour = juce::Colour (active ? MyLookAndFeel::activePointerColour : nearBlack);
    look.tickColour = juce::Colour (grey);
}
