/*
 * Builds three knobs tied to the spread, LFO phase and bias parameters, and lists them for
 * keyboard and screen reader. The constructor fills the knob array that the destructor and the tab
 * order read, so the order of the rows in knobSpecs must match the spoken names.
 */
#include "editor/WidthPage.h"

#include "parameters/ParameterIDs.h"

WidthPage::WidthPage (juce::AudioProcessorValueTreeState& state)
    : controls (*this, state)
{
    namespace ID = ParameterIDs;

    // Bias's ticks put one on its centre, where the quantiser is even.
    const struct { const char* name; const char* label; const char* id; int ticks; } knobSpecs[] {
        { "Spread", "Spread", ID::spread, 10 },
        { "LFO Phase", "LFO phase", ID::lfoPhase, 12 },
        { "Bias", "Bias", ID::bias, 11 },
    };

    // The bound is the array's size, so knobSpecs needs a row for each knob.
    for (size_t k = 0; k < knobs.size(); ++k)
        knobs[k] = &controls.addPageKnob (knobSpecs[k].name, knobSpecs[k].label, knobSpecs[k].id, 25 + 100 * (int) k,
                                          looks[k], knobSpecs[k].ticks);

    // Clicks on the page's empty area go to what lies behind it; the knobs still receive theirs.
    setInterceptsMouseClicks (false, true);
}

WidthPage::~WidthPage()
{
    // JUCE wants no component left pointing at a look-and-feel that is being destroyed, and the
    // looks are this page's own members.
    for (auto* knob : knobs)
        knob->setLookAndFeel (nullptr);
}

std::vector<std::pair<juce::Component*, const char*>> WidthPage::controlsInTabOrder() const
{
    return { { knobs[0], "Stereo spread" }, { knobs[1], "LFO stereo phase" }, { knobs[2], "Bias" } };
}
