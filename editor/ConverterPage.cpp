/*
 * Lays out a page of lists, switches and knobs at fixed coordinates and ties each to a parameter
 * in the processor's state. The constructor creates the controls through the shared helper and
 * keeps pointers to them, which the later methods use. The rate knob depends on the unit list: its
 * enabled state and look follow the selection whenever updateDependentStates() runs.
 */
#include "editor/ConverterPage.h"

#include "parameters/ChoiceTexts.h"
#include "parameters/ParameterIDs.h"

ConverterPage::ConverterPage (juce::AudioProcessorValueTreeState& state)
    : controls (*this, state)
{
    using J = juce::Justification;
    using C = EditorControls;

    controls.addLabel ("Rate Unit Label", "Rate unit", 14.0f, J::centred, { 15, 3, 100, 18 });
    rateUnitList = &controls.addList ("Rate Unit List", ChoiceTexts::rateUnits, { 15, 25, 100, 20 });
    rateHzSlider = &controls.addSlider ("Rate Hz", C::rotary, 80, { 135, 0, 75, 70 }, C::SliderColours::full);
    // The label is wider than its knob but shares its centre: 123 + 100 / 2 = 173 against 135 + 75
    // / 2 = 172.5. Move both together.
    controls.addLabel ("Rate Hz Label", "Rate Hz", 14.0f, J::centred, { 123, 68, 100, 18 });
    // The two anti-alias switches one above the other: the hold's, and the bit depth's.
    antialiasToggle = &controls.addToggle ("Antialias Toggle", "Anti-alias", { 225, 10, 125, 22 });
    antialiasDepthToggle = &controls.addToggle ("Antialias Depth Toggle", "Anti-alias depth", { 225, 38, 125, 22 });
    controls.addLabel ("Curve Label", "Curve", 14.0f, J::centred, { 360, 3, 100, 18 });
    curveList = &controls.addList ("Curve List", ChoiceTexts::curves, { 360, 25, 100, 20 });
    ditherToggle = &controls.addToggle ("Dither Toggle", "Dither", { 478, 23, 80, 22 });
    jitterSlider = &controls.addSlider ("Jitter", C::rotary, 80, { 585, 0, 75, 70 }, C::SliderColours::full);
    controls.addLabel ("Jitter Label", "Jitter", 14.0f, J::centred, { 573, 68, 100, 18 });

    namespace ID = ParameterIDs;
    // These calls dereference the pointers set above, so each control must be added before it is
    // attached.
    controls.attach (ID::rateUnit, *rateUnitList);
    controls.attach (ID::rateHz, *rateHzSlider);
    controls.attach (ID::antialias, *antialiasToggle);
    controls.attach (ID::antialiasDepth, *antialiasDepthToggle);
    controls.attach (ID::curve, *curveList);
    controls.attach (ID::dither, *ditherToggle);
    controls.attach (ID::jitter, *jitterSlider);

    looks[rateHzKnob].setNumTicks (20);
    looks[jitterKnob].setNumTicks (10);
    rateHzSlider->setLookAndFeel (&looks[rateHzKnob]);
    jitterSlider->setLookAndFeel (&looks[jitterKnob]);

    for (auto* list : { rateUnitList, curveList })
    {
        for (const auto id : { juce::ComboBox::textColourId, juce::ComboBox::arrowColourId, juce::ComboBox::outlineColourId })
            list->setColour (id, juce::Colour (C::grey));

        list->setColour (juce::ComboBox::backgroundColourId, juce::Colour (C::nearBlack));
    }

    // The page itself ignores clicks while its children still receive them, so a click in a gap
    // reaches whatever lies behind.
    setInterceptsMouseClicks (false, true);
}

// The knobs must let go of their looks first: JUCE expects no component to still use a LookAndFeel
// when it is destroyed.
ConverterPage::~ConverterPage()
{
    for (auto* knob : { rateHzSlider, jitterSlider })
        knob->setLookAndFeel (nullptr);
}

bool ConverterPage::isRateInHz() const
{
    // Index 1 is the second entry of ChoiceTexts::rateUnits, so reordering those texts breaks this
    // test. With nothing selected the index is -1 and the result is false.
    return rateUnitList->getSelectedItemIndex() == 1;
}

// The constructor makes no direct call to this, so it must run after setup and again after each
// change of unit.
void ConverterPage::updateDependentStates()
{
    const auto inHz = isRateInHz();
    rateHzSlider->setEnabled (inHz);
    EditorControls::showKnobActive (looks[rateHzKnob], inHz);
}

std::vector<std::pair<juce::Component*, const char*>> ConverterPage::controlsInTabOrder() const
{
    // The order follows the layout from left to right, with the two stacked switches taken top to
    // bottom.
    return { { rateUnitList, "Rate unit" }, { rateHzSlider, "Rate in hertz" }, { antialiasToggle, "Anti-alias" },
             { antialiasDepthToggle, "Anti-alias depth" }, { curveList, "Quantiser curve" }, { ditherToggle, "Dither" }, { jitterSlider, "Jitter" } };
}
