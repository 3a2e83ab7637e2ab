#include "editor/WidthPage.h"

#include "parameters/ParameterIDs.h"

WidthPage::WidthPage (juce::AudioProcessorValueTreeState& state)
    : controls (*this, state)
{
    using J = juce::Justification;
    using C = EditorControls;
    namespace ID = ParameterIDs;

    // Bias's ticks put one on its centre, where the quantiser is even.
    const struct { const char* name; const char* label; const char* id; int ticks; } knobSpecs[] {
        { "Spread", "Spread", ID::spread, 10 },
        { "LFO Phase", "LFO phase", ID::lfoPhase, 12 },
        { "Bias", "Bias", ID::bias, 11 },
    };

    for (size_t k = 0; k < knobs.size(); ++k)
    {
        const auto x = 25 + 100 * (int) k;
        knobs[k] = &controls.addSlider (knobSpecs[k].name, C::rotary, 80, { x, 0, 75, 70 }, C::SliderColours::full);
        controls.addLabel ((juce::String (knobSpecs[k].name) + " Label").toRawUTF8(), knobSpecs[k].label, 14.0f, J::centred,
                           { x - 12, 68, 100, 18 });
        controls.attach (knobSpecs[k].id, *knobs[k]);
        looks[k].setNumTicks (knobSpecs[k].ticks);
        knobs[k]->setLookAndFeel (&looks[k]);
    }

    setInterceptsMouseClicks (false, true);
}

WidthPage::~WidthPage()
{
    for (auto* knob : knobs)
        knob->setLookAndFeel (nullptr);
}

std::vector<std::pair<juce::Component*, const char*>> WidthPage::controlsInTabOrder() const
{
    return { { knobs[0], "Stereo spread" }, { knobs[1], "LFO stereo phase" }, { knobs[2], "Bias" } };
}
