/*
 * Lays out the follower's controls, binds them to their parameters and keeps a note about a
 * missing sidechain up to date. Whenever the page is shown, hidden or moved to another parent,
 * followShowing starts or stops both the level bar's polling and the page's own timer. The timer
 * and paint both end in updateNote, which compares the selected source with the connection flag.
 * The level and the flag are held by reference and must outlive the page.
 */
#include "editor/FollowerPage.h"

#include "parameters/ChoiceTexts.h"
#include "parameters/ParameterIDs.h"

FollowerPage::FollowerPage (juce::AudioProcessorValueTreeState& state, const std::atomic<float>& level,
                            const std::atomic<bool>& sidechainConnected)
    : controls (*this, state), connected (sidechainConnected)
{
    using J = juce::Justification;
    using C = EditorControls;
    namespace ID = ParameterIDs;

    controls.addLabel ("Follow Source Label", "Listens to", 14.0f, J::centred, { 15, 3, 100, 18 });
    sourceList = &controls.addList ("Follow Source List", ChoiceTexts::followSourcesInEditor, { 15, 25, 100, 20 });
    noSidechain = &controls.addLabel ("No Sidechain Label", "No sidechain connected", 11.0f, J::centred, { 5, 50, 120, 18 });
    noSidechain->setColour (juce::Label::textColourId, juce::Colour (C::orange));
    // Comes after addList has filled the list, since the attachment selects an item straight away.
    controls.attach (ID::followSource, *sourceList);

    // The rows must keep the order of the knob enum, because controlsInTabOrder describes the
    // knobs by index.
    const struct { const char* name; const char* label; const char* id; int ticks; } knobSpecs[] {
        { "Follow Attack", "Attack", ID::followAttack, 10 },
        { "Follow Release", "Release", ID::followRelease, 10 },
        { "Follow Bits", "Bits", ID::followBits, 11 },
        { "Follow Hold", "Hold", ID::followRate, 11 },
        { "Follow Cutoff", "Cutoff", ID::followCutoff, 11 },
        { "Follow Dry Wet", "Dry/Wet", ID::followMix, 11 },
    };

    // The loop runs over the knobs, so the table needs a row for each of them. At a spacing of 80
    // the sixth knob stands at 535 and ends at 610, just before the level's label at 620.
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        knobs[k] = &controls.addPageKnob (knobSpecs[k].name, knobSpecs[k].label, knobSpecs[k].id, 135 + 80 * (int) k,
                                          looks[k], knobSpecs[k].ticks);
    }

    levelBar = &controls.addChild (std::make_unique<FollowerLevelBar> (level));
    levelBar->setName ("Follower Level");
    levelBar->setBounds (645, 4, 14, 62);
    controls.addLabel ("Follower Level Label", "Level", 14.0f, J::centred, { 620, 68, 64, 18 });

    for (const auto id : { juce::ComboBox::textColourId, juce::ComboBox::arrowColourId, juce::ComboBox::outlineColourId })
        sourceList->setColour (id, juce::Colour (C::grey));

    sourceList->setColour (juce::ComboBox::backgroundColourId, juce::Colour (C::nearBlack));
    // Hidden until updateNote first runs.
    noSidechain->setVisible (false);
    setInterceptsMouseClicks (false, true);
}

FollowerPage::~FollowerPage()
{
    stopTimer();

    // Detaches the knobs while the looks still exist, as a look-and-feel must not be destroyed
    // while a component uses it.
    for (auto* knob : knobs)
        knob->setLookAndFeel (nullptr);
}

void FollowerPage::visibilityChanged()
{
    followShowing();
}

void FollowerPage::parentHierarchyChanged()
{
    followShowing();
}

void FollowerPage::followShowing()
{
    // The sidechain's state, and the level, only while anyone can see them.
    levelBar->followShowing();

    if (isShowing())
    {
        // Refreshes the note at once; the first tick at 4 Hz would come only after a quarter of a
        // second.
        timerCallback();
        startTimerHz (4);
    }
    else
    {
        stopTimer();
    }
}

void FollowerPage::paint (juce::Graphics&)
{
    updateNote();
}

void FollowerPage::timerCallback()
{
    updateNote();
}

// The test is by position, so the sidechain must stay the second entry of the source list. Both
// conditions are read afresh, so a change of either one is picked up at the next tick or paint.
void FollowerPage::updateNote()
{
    // A change of visibility repaints; the same state again changes nothing.
    noSidechain->setVisible (sourceList->getSelectedItemIndex() == 1 && ! connected.load());
}

// Tells whether the note is switched on, even while the page itself is hidden. It reflects the
// last updateNote, not the connection at this moment.
bool FollowerPage::showsNoSidechain() const
{
    return noSidechain->isVisible();
}

std::vector<std::pair<juce::Component*, const char*>> FollowerPage::controlsInTabOrder() const
{
    return { { sourceList, "Follower source" }, { knobs[0], "Follower attack" }, { knobs[1], "Follower release" },
             { knobs[2], "Follower on the bit depth" }, { knobs[3], "Follower on the hold length" },
             { knobs[4], "Follower on the filter cutoff" }, { knobs[5], "Follower on Dry/Wet" } };
}
