/*
 * Drives the plugin's editor and some of its drawn parts the way a user or host would, then reads
 * back component properties or rendered pixels. The editor tests build a processor with its
 * editor, find controls by name, change a parameter or a control, and check that the other side
 * followed. Several states are read after a snapshot, so the order of change, paint and check
 * matters in those tests. The meter and knob tests build their component alone, paint it into an
 * image and measure the drawing by counting pixels or locating dots.
 */
#include "editor/AnalyserComponent.h"
#include "editor/Meter.h"
#include "editor/MyLookAndFeel.h"
#include "editor/EditorStrip.h"
#include "editor/PluginEditor.h"
#include "support/Descendants.h"
#include "support/MessageLoop.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Holds a processor and the editor made from it for the length of one test. The editor is
    // owned here through a raw pointer, so the destructor has to delete it.
    struct EditorFixture
    {
        EditorFixture()
            : editor (dynamic_cast<PluginEditor*> (fixture.processor->createEditorIfNeeded()))
        {
        }

        // The destructor body runs before the members are destroyed, so the editor goes first,
        // while the processor it was created from still exists.
        ~EditorFixture() { delete editor; }

        /** The control of that name, on the editor or in a page of its strip. */
        template <typename Type>
        Type& child (const juce::String& name) const
        {
            // Takes the first descendant that matches both name and type; a component with the
            // right name but another type is passed over. Asking for juce::Component therefore
            // matches on the name alone.
            for (auto* c : test::descendants (*editor))
                if (c->getName() == name)
                    if (auto* typed = dynamic_cast<Type*> (c))
                        return *typed;

            // Records the failure and then throws, because a reference must be returned and there
            // is nothing to refer to. The exception ends the calling test at this point.
            ADD_FAILURE() << "no child " << name;
            throw std::runtime_error ("missing child");
        }

        // Rendered at scale 1, so a pixel in the image has the same coordinates as a point in the
        // editor. The pixel areas in the snapshot test rely on this.
        juce::Image snapshot() const { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

        // Must stay declared before the editor: members are initialised in declaration order, and
        // the editor's initialiser already uses the processor.
        test::ProcessorFixture fixture;
        PluginEditor* editor;
    };

    // Reduces a component's type to one letter so that the layout tables can state it. The first
    // matching cast wins, so a type derived from one tested earlier gets the earlier letter. A
    // type with no cast here gives '?', which the tables use for "Follower Level".
    char kindOf (juce::Component* c)
    {
        if (dynamic_cast<juce::GroupComponent*> (c) != nullptr) return 'G';
        if (dynamic_cast<juce::Label*> (c) != nullptr)          return 'L';
        if (dynamic_cast<juce::Slider*> (c) != nullptr)         return 'S';
        if (dynamic_cast<juce::ComboBox*> (c) != nullptr)       return 'C';
        if (dynamic_cast<juce::ToggleButton*> (c) != nullptr)   return 'T';
        if (dynamic_cast<juce::TextButton*> (c) != nullptr)     return 'B';
        if (dynamic_cast<Meter*> (c) != nullptr)                return 'M';
        if (dynamic_cast<AnalyserComponent*> (c) != nullptr)    return 'A';
        if (dynamic_cast<PresetSelector*> (c) != nullptr)       return 'P';
        if (dynamic_cast<EditorStrip*> (c) != nullptr)          return 'X';
        return '?';
    }

    // A range rather than an exact match, so that blended edge pixels near the colour still count.
    // Both active colours used in these tests pass: 0xf7931e and 0xf7971e have red 0xf7, green
    // 0x93 or 0x97 and blue 0x1e.
    bool isOrange (juce::Colour c) { return c.getRed() > 0xc0 && c.getGreen() > 0x60 && c.getGreen() < 0xb0 && c.getBlue() < 0x50; }
    // Wide enough to take in all the inactive colours of these tests: 0x1a1a1a, 0x333333 and
    // 0x263238 each have every channel below 0x40. Alpha is ignored.
    bool isDark (juce::Colour c)   { return c.getRed() < 0x40 && c.getGreen() < 0x40 && c.getBlue() < 0x40; }
}

// Pins the editor's direct children by index, then the strip's nested controls by name. Adding,
// removing or reordering a child of the editor means editing the first table at the same position.
TEST (Editor, ChildrenInCreationOrderWithNamesKindsAndBounds)
{
    // The rectangle is in the editor's coordinates in both tables, also for controls nested inside
    // the strip.
    struct Row { const char* name; char kind; int x, y, w, h; };
    const Row expected[] {
        { "", 'A', 180, 100, 390, 98 },
        { "Preset Group", 'G', 595, 85, 140, 130 }, { "Crush Group", 'G', 390, 220, 345, 195 },
        { "Filter Group", 'G', 165, 220, 215, 195 }, { "Filter Frequency Label", 'L', 170, 385, 100, 20 },
        { "Filter Label Quality", 'L', 275, 385, 100, 20 }, { "Dry Wet Group", 'G', 15, 310, 140, 105 },
        { "Analyzer Group", 'G', 165, 85, 420, 130 }, { "GainGroup", 'G', 15, 85, 140, 220 },
        { "LFOfilter Group", 'G', 15, 420, 230, 200 }, { "Gain IN", 'S', 25, 100, 40, 175 },
        { "Gain IN meter", 'M', 60, 110, 15, 140 }, { "Rate Slider", 'S', 435, 250, 105, 115 },
        { "Quality slider", 'S', 585, 250, 105, 115 }, { "Gain OUT", 'S', 90, 100, 40, 175 },
        { "Gain Out Meter", 'M', 125, 110, 15, 140 }, { "Dry Wet", 'S', 53, 328, 65, 75 },
        { "Rate Label", 'L', 465, 370, 45, 20 }, { "Quality Label", 'L', 595, 370, 95, 20 },
        { "Gain In Label", 'L', 10, 280, 70, 15 }, { "Gain Out Lable", 'L', 75, 280, 70, 15 },
        { "Filter List", 'C', 185, 275, 175, 20 }, { "Filter Toggle", 'T', 180, 240, 60, 22 },
        { "Pre Post", 'S', 283, 240, 60, 25 }, { "Pre Label", 'L', 260, 245, 30, 17 },
        { "Post Label", 'L', 335, 245, 38, 17 }, { "Filter Quality", 'S', 285, 300, 75, 85 },
        { "Filter Frequency", 'S', 185, 300, 75, 85 }, { "lfoFreqFilter", 'S', 45, 440, 75, 85 },
        { "lfoFreqFilter Label", 'L', 35, 525, 100, 20 }, { "lfoAmtFilter", 'S', 140, 440, 75, 85 },
        { "lfoAmtFilter Label", 'L', 130, 525, 100, 20 }, { "wf1 List", 'C', 50, 555, 155, 20 },
        { "lfo Toggle1", 'T', 48, 585, 60, 22 }, { "sync List", 'C', 130, 585, 75, 20 },
        { "LFOrate Group", 'G', 260, 420, 230, 200 }, { "lfoRateFreq", 'S', 290, 440, 75, 85 },
        { "lfoRateFreq Label", 'L', 280, 525, 100, 20 }, { "lfoRateAmt", 'S', 385, 440, 75, 85 },
        { "lfoRateAmt Label", 'L', 385, 525, 80, 20 }, { "wf2 List", 'C', 295, 555, 155, 20 },
        { "lfo Toggle2", 'T', 293, 585, 60, 22 }, { "sync List2", 'C', 375, 585, 75, 20 },
        { "LFOquality Group", 'G', 505, 420, 230, 200 }, { "lfoQFreq", 'S', 535, 440, 75, 85 },
        { "lfoQFreq Label", 'L', 525, 525, 100, 20 }, { "lfoQAmt", 'S', 630, 440, 75, 85 },
        { "lfoQAmt Label", 'L', 630, 525, 80, 20 }, { "wf3 List", 'C', 540, 555, 155, 20 },
        { "lfo Toggle3", 'T', 538, 585, 60, 22 }, { "sync List3", 'C', 620, 585, 75, 20 },
        { "LOAD button", 'B', 610, 120, 50, 25 }, { "save button", 'B', 670, 120, 50, 25 },
        { "undo button", 'B', 610, 165, 50, 25 }, { "redo button", 'B', 670, 165, 50, 25 },
        { "new label", 'L', 15, 625, 720, 20 },
        // The strip below the 750 x 650 layout above, with the converter's and the follower's pages.
        { "Strip", 'X', 15, 652, 720, 110 },
        { "Preset Selector", 'P', 410, 22, 142, 48 }, { "Help button", 'B', 627, 4, 22, 18 },
        { "Scale List", 'C', 655, 4, 80, 18 },
    };

    EditorFixture f;
    EXPECT_EQ (f.editor->getWidth(), 750);
    EXPECT_EQ (f.editor->getHeight(), 770);
    EXPECT_FALSE (f.editor->isResizable()); // only its size list resizes it

    const auto& children = f.editor->getChildren();
    // Stops the test on a different count, since the loop below uses the child index to read the
    // table and would run past its end.
    ASSERT_EQ (children.size(), (int) std::size (expected));

    for (int i = 0; i < children.size(); ++i)
    {
        const auto& row = expected[i];
        // Reports the position instead of the name: after one inserted child, every later row is
        // compared with the wrong neighbour, and the first failing index shows where the shift
        // began.
        EXPECT_EQ (children[i]->getName(), row.name) << "position " << i;
        EXPECT_EQ (kindOf (children[i]), row.kind) << row.name;
        EXPECT_EQ (children[i]->getBounds(), juce::Rectangle<int> (row.x, row.y, row.w, row.h)) << row.name;
        EXPECT_TRUE (children[i]->isVisible()) << row.name;
    }

    // The strip's tabs and both pages' controls, where they show in the editor.
    const Row stripRows[] {
        { "Strip Group", 'G', 15, 652, 720, 110 }, { "Converter Tab", 'B', 25, 652, 90, 18 }, { "Follower Tab", 'B', 119, 652, 90, 18 },
        { "Rate Unit Label", 'L', 30, 675, 100, 18 }, { "Rate Unit List", 'C', 30, 697, 100, 20 },
        { "Rate Hz", 'S', 150, 672, 75, 70 }, { "Rate Hz Label", 'L', 138, 740, 100, 18 },
        { "Antialias Toggle", 'T', 240, 682, 125, 22 }, { "Antialias Depth Toggle", 'T', 240, 710, 125, 22 },
        { "Curve Label", 'L', 375, 675, 100, 18 }, { "Curve List", 'C', 375, 697, 100, 20 },
        { "Dither Toggle", 'T', 493, 695, 80, 22 },
        { "Jitter", 'S', 600, 672, 75, 70 }, { "Jitter Label", 'L', 588, 740, 100, 18 },
        { "Follow Source Label", 'L', 30, 675, 100, 18 }, { "Follow Source List", 'C', 30, 697, 100, 20 },
        { "No Sidechain Label", 'L', 20, 722, 120, 18 },
        { "Follow Attack", 'S', 150, 672, 75, 70 }, { "Follow Attack Label", 'L', 138, 740, 100, 18 },
        { "Follow Release", 'S', 230, 672, 75, 70 }, { "Follow Release Label", 'L', 218, 740, 100, 18 },
        { "Follow Bits", 'S', 310, 672, 75, 70 }, { "Follow Bits Label", 'L', 298, 740, 100, 18 },
        { "Follow Hold", 'S', 390, 672, 75, 70 }, { "Follow Hold Label", 'L', 378, 740, 100, 18 },
        { "Follow Cutoff", 'S', 470, 672, 75, 70 }, { "Follow Cutoff Label", 'L', 458, 740, 100, 18 },
        { "Follow Dry Wet", 'S', 550, 672, 75, 70 }, { "Follow Dry Wet Label", 'L', 538, 740, 100, 18 },
        { "Follower Level", '?', 660, 676, 14, 62 }, { "Follower Level Label", 'L', 635, 740, 64, 18 },
    };

    // Visibility is not checked here, because the two pages share the same space: "Rate Unit List"
    // and "Follow Source List" both sit at 30, 697 and cannot both be showing.
    for (const auto& row : stripRows)
    {
        auto& control = f.child<juce::Component> (row.name);
        EXPECT_EQ (kindOf (&control), row.kind) << row.name;
        // The controls' own bounds are relative to their parents, so the area is converted up to
        // the editor before comparing.
        EXPECT_EQ (f.editor->getLocalArea (&control, control.getLocalBounds()), juce::Rectangle<int> (row.x, row.y, row.w, row.h)) << row.name;
    }

    EXPECT_EQ (f.child<juce::Label> ("Filter Frequency Label").getText(), "Frequency\n");
    EXPECT_EQ (f.child<juce::Label> ("Rate Label").getText(), "RATE\n");
    EXPECT_EQ (f.child<juce::Label> ("new label").getText(), "vozareZOZA 1.0.0");
    // getItemText takes a zero-based index, unlike the one-based item ids used for selection and
    // enabling in the other tests.
    EXPECT_EQ (f.child<juce::ComboBox> ("sync List").getItemText (0), "4/4");
    EXPECT_EQ (f.child<juce::TextButton> ("undo button").getButtonText(), "Undo");
}

// Checks each parameter and control pair in both directions: the parameter is set and the control
// read, then the control is set back to the default and the parameter read.
TEST (Editor, EveryAttachmentMovesItsParameter)
{
    // The value is in the parameter's own units; for a choice it is the zero-based index, for a
    // switch 0 or 1. Give a new row a value other than the default, since setting a control to
    // what it already shows sends no change and the way back would go untested.
    struct Row { const char* parameterID; const char* control; float value; };
    const Row rows[] {
        { "Gain In", "Gain IN", -12.5f }, { "Gain Out", "Gain OUT", 6.0f }, { "Rate", "Rate Slider", 17.0f },
        { "bits", "Quality slider", 9.5f }, { "drywet", "Dry Wet", 0.25f }, { "quality", "Filter Quality", 3.0f },
        { "frequency", "Filter Frequency", 2500.0f }, { "pre / post", "Pre Post", 1.0f },
        { "filter_active", "Filter Toggle", 1.0f }, { "filter type", "Filter List", 2.0f },
        { "rate3", "lfoFreqFilter", 4.0f }, { "amount3", "lfoAmtFilter", 900.0f }, { "waveform3", "wf1 List", 3.0f },
        { "sync filter", "lfo Toggle1", 1.0f }, { "sync filterFreq speed", "sync List", 7.0f },
        { "rate2", "lfoRateFreq", 5.0f }, { "amount2", "lfoRateAmt", 50.0f }, { "waveform2", "wf2 List", 4.0f },
        { "sync rate", "lfo Toggle2", 1.0f }, { "sync rate speed", "sync List2", 0.0f },
        { "rate1", "lfoQFreq", 6.0f }, { "amount1", "lfoQAmt", 12.0f }, { "waveform1", "wf3 List", 1.0f },
        { "sync bit", "lfo Toggle3", 1.0f }, { "sync bit speed", "sync List3", 8.0f },
        { "rate_unit", "Rate Unit List", 1.0f }, { "rate_hz", "Rate Hz", 26000.0f }, { "antialias", "Antialias Toggle", 1.0f },
        { "antialias_depth", "Antialias Depth Toggle", 1.0f }, { "curve", "Curve List", 2.0f }, { "dither", "Dither Toggle", 1.0f }, { "jitter", "Jitter", 35.5f },
        { "follow_source", "Follow Source List", 1.0f }, { "follow_attack", "Follow Attack", 25.0f },
        { "follow_release", "Follow Release", 700.0f }, { "follow_bits", "Follow Bits", -12.0f },
        { "follow_rate", "Follow Hold", 40.0f }, { "follow_cutoff", "Follow Cutoff", -3000.0f },
        { "follow_mix", "Follow Dry Wet", 0.5f },
        { "spread", "Spread", 62.5f }, { "lfo_phase", "LFO Phase", 90.0f }, { "bias", "Bias", -0.4f },
    };

    EditorFixture f;

    for (const auto& row : rows)
    {
        // Parameter to control.
        f.fixture.set (row.parameterID, row.value);
        // Fetched as a plain component because the table does not say which type it is; the casts
        // below choose the matching check.
        auto* control = dynamic_cast<juce::Component*> (&f.child<juce::Component> (row.control));

        if (auto* slider = dynamic_cast<juce::Slider*> (control))
        {
            // The tolerance grows with the value, as float precision gets coarser: 26000 Hz may be
            // off by 0.026, while values up to 100 may be off by 0.0001.
            EXPECT_NEAR (slider->getValue(), row.value, 1.0e-6 * std::max (100.0f, std::abs (row.value))) << row.control;
        }
        else if (auto* list = dynamic_cast<juce::ComboBox*> (control))
        {
            // Item ids start at 1 because JUCE keeps 0 for "nothing selected", so index 7 of "sync
            // List" is id 8.
            EXPECT_EQ (list->getSelectedId(), (int) row.value + 1) << row.control;
        }
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (control))
        {
            EXPECT_EQ (toggle->getToggleState(), row.value > 0.5f) << row.control;
        }

        // Control to parameter: back to the default through the control.
        const auto defaultValue = f.fixture.processor->parameters.getParameter (row.parameterID)->getDefaultValue();
        // getDefaultValue is normalised to 0..1, while the controls work in real units, so it is
        // converted before being handed to them.
        const auto defaultInUnits = f.fixture.processor->parameters.getParameter (row.parameterID)->convertFrom0to1 (defaultValue);

        // The synchronous notification runs the listeners before the call returns, so the
        // parameter can be read straight afterwards without running the message loop.
        if (auto* slider = dynamic_cast<juce::Slider*> (control))
            slider->setValue (defaultInUnits, juce::sendNotificationSync);
        else if (auto* list = dynamic_cast<juce::ComboBox*> (control))
            list->setSelectedId ((int) defaultInUnits + 1, juce::sendNotificationSync);
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (control))
            toggle->setToggleState (defaultInUnits > 0.5f, juce::sendNotificationSync);

        EXPECT_NEAR (f.fixture.get (row.parameterID), defaultInUnits, 1.0e-4) << row.control;
    }
}

// Checks which controls are enabled, and how they are coloured, as the filter, sync, rate unit and
// sidechain states change. Each state is reached and then left again, so a control that gets stuck
// is noticed.
TEST (Editor, DependentStatesFollowTheSwitches)
{
    EditorFixture f;
    auto& filterToggle = f.child<juce::ToggleButton> ("Filter Toggle");
    auto& prePost = f.child<juce::Slider> ("Pre Post");
    auto& filterList = f.child<juce::ComboBox> ("Filter List");
    auto& frequencyKnob = f.child<juce::Slider> ("Filter Frequency");
    auto& rateKnob = f.child<juce::Slider> ("lfoRateFreq");
    auto& syncList2 = f.child<juce::ComboBox> ("sync List2");
    // The pointer colour lives in the look and feel, not in the slider, so knobs with different
    // states need separate instances. At the defaults the filter knob expects 0xff1a1a1a while the
    // rate knob expects 0xfff7971e. The reference cast throws if a knob has another look and feel.
    auto pointerOf = [] (juce::Slider& s) { return dynamic_cast<MyLookAndFeel&> (s.getLookAndFeel()).pointerColour; };

    // Checks everything that depends on the filter switch in one go; the second argument names the
    // stage in a failure message.
    auto checkFilter = [&] (bool on, const char* when)
    {
        EXPECT_EQ (prePost.isEnabled(), on) << when;
        EXPECT_EQ (prePost.findColour (juce::Slider::thumbColourId), juce::Colour (on ? 0xfff7931e : 0xff263238)) << when;
        EXPECT_EQ (f.child<juce::Slider> ("Filter Quality").isEnabled(), on) << when;
        EXPECT_EQ (frequencyKnob.isEnabled(), on) << when;
        // Takes an item id, so this asks about the second entry. The list is judged by its entries
        // and background rather than by isEnabled on the box itself.
        EXPECT_EQ (filterList.isItemEnabled (2), on) << when;
        EXPECT_EQ (filterList.findColour (juce::ComboBox::backgroundColourId), juce::Colour (on ? 0xff1a1a1a : 0xff333333)) << when;
        EXPECT_EQ (pointerOf (frequencyKnob), juce::Colour (on ? 0xfff7971e : 0xff1a1a1a)) << when;
    };

    // Knob and list are opposites: with sync on, the list takes over and the knob is disabled;
    // with sync off, the reverse.
    auto checkSync2 = [&] (bool on, const char* when)
    {
        EXPECT_EQ (rateKnob.isEnabled(), ! on) << when;
        EXPECT_EQ (syncList2.isItemEnabled (1), on) << when;
        // Ids 1 and 9 stand for the parameter's indexes 0 and 8, so entries far apart in the list
        // are both seen to switch.
        EXPECT_EQ (syncList2.isItemEnabled (9), on) << when;
        EXPECT_EQ (syncList2.findColour (juce::ComboBox::backgroundColourId), juce::Colour (on ? 0xff1a1a1a : 0xff333333)) << when;
        EXPECT_EQ (pointerOf (rateKnob), juce::Colour (on ? 0xff1a1a1a : 0xfff7971e)) << when;
        // The amount knob and the waveform list apply with or without sync, so they must stay
        // enabled in both states.
        EXPECT_TRUE (f.child<juce::Slider> ("lfoRateAmt").isEnabled()) << when;
        EXPECT_TRUE (f.child<juce::ComboBox> ("wf2 List").isItemEnabled (5)) << when;
    };

    // The image is discarded; the call is there to have the editor painted before its states are
    // read. The later checks in this test also follow a paint made after the change, so keep that
    // order.
    f.snapshot();
    checkFilter (false, "defaults");
    checkSync2 (false, "defaults");
    EXPECT_TRUE (f.child<juce::Slider> ("lfoQFreq").isEnabled());
    EXPECT_FALSE (f.child<juce::ComboBox> ("sync List3").isItemEnabled (3));

    // A click on the switches.
    filterToggle.setToggleState (true, juce::sendNotificationSync);
    // Sends the click's notification at once. Switching just the second LFO's sync moves the
    // states that checkSync2 reads.
    f.child<juce::ToggleButton> ("lfo Toggle2").setToggleState (true, juce::sendNotificationSync);
    f.snapshot();
    checkFilter (true, "after clicks");
    checkSync2 (true, "after clicks");
    // Shows that the click reached the parameter and did not merely change the look of the
    // controls.
    EXPECT_FLOAT_EQ (f.fixture.get ("filter_active"), 1.0f);

    // A change of the parameters themselves, as a preset or undo makes it.
    f.fixture.set ("filter_active", 0.0f);
    f.fixture.set ("sync rate", 0.0f);
    f.snapshot();
    checkFilter (false, "after parameter changes");
    checkSync2 (false, "after parameter changes");

    // The hold comes from RATE in samples, from Rate Hz in Hz.
    auto& rateHz = f.child<juce::Slider> ("Rate Hz");
    auto& rate = f.child<juce::Slider> ("Rate Slider");

    // Exactly one of the two knobs may be enabled. Going to Hz first and back to samples second
    // checks the change in both directions.
    for (const auto inHz : { true, false })
    {
        f.fixture.set ("rate_unit", inHz ? 1.0f : 0.0f);
        f.snapshot();
        EXPECT_EQ (rateHz.isEnabled(), inHz);
        EXPECT_EQ (rate.isEnabled(), ! inHz);
        EXPECT_EQ (pointerOf (rateHz), juce::Colour (inHz ? 0xfff7971e : 0xff1a1a1a));
    }

    // The follower's page says when it listens to a sidechain that is not connected.
    auto& note = f.child<juce::Label> ("No Sidechain Label");
    // A snapshot skips hidden children, so the follower's page has to be showing to take part in
    // the paints below.
    f.child<EditorStrip> ("Strip").showPage (EditorStrip::Page::follower);

    // Walks all four combinations of source and connection; the note is expected just for source 1
    // with nothing connected. The last two cases also check that it disappears again.
    for (const auto& [source, connected, shown] : { std::tuple { 0.0f, false, false }, std::tuple { 1.0f, false, true },
                                                    std::tuple { 1.0f, true, false }, std::tuple { 0.0f, true, false } })
    {
        f.fixture.set ("follow_source", source);
        // Stored directly into the processor's flag, so no host or bus layout is needed to imitate
        // a connection.
        f.fixture.processor->sidechainConnected.store (connected);
        f.snapshot();
        f.snapshot();
        EXPECT_EQ (note.isVisible(), shown) << "source " << source << (connected ? ", connected" : ", none connected");
    }
}

// Checks the drawn pixels themselves, where the test above reads properties. The same areas are
// measured with the filter off and then on, so a colour that is set but never drawn shows up.
TEST (Editor, SnapshotShowsTitlesPointersAndThumbs)
{
    EditorFixture f;

    // Counts matching pixels in an area whose right and bottom edges are excluded. Keep areas
    // inside the image: getPixelAt gives transparent black outside it, which isDark would count.
    auto countPixels = [] (const juce::Image& image, juce::Rectangle<int> area, auto predicate)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += predicate (image.getPixelAt (x, y)) ? 1 : 0;
        return count;
    };

    // The tip of the "Filter Frequency" pointer, at 1 kHz on its skewed range.
    const auto pointerTip = [&]
    {
        // Recomputes where the pointer ends instead of searching for it, so the trim of 20, the
        // inset of 3 and both factors of 0.85 have to agree with how the knob is drawn. For a 75 x
        // 85 knob the box is 75 x 65, the radius (32.5 - 3) * 0.85 = 25.1, and the tip lies 21.3
        // from the centre.
        auto& knob = f.child<juce::Slider> ("Filter Frequency");
        const auto params = knob.getRotaryParameters();
        // Goes through the slider's own conversion so that the skew is included; a plain linear
        // share of the range would point elsewhere. The knob is not moved to 1000 here, so the
        // test depends on the frequency starting there.
        const auto angle = params.startAngleRadians
                         + (float) knob.valueToProportionOfLength (1000.0) * (params.endAngleRadians - params.startAngleRadians);
        const auto box = knob.getBounds().withTrimmedBottom (20).toFloat();
        const auto radius = (juce::jmin (box.getWidth(), box.getHeight()) * 0.5f - 3.0f) * 0.85f;
        const auto centre = box.getCentre();
        // Angles run clockwise from straight up, hence sine for x and minus cosine for y. The 2 x
        // 2 square holds four pixels, which is why the counts below are either 0 or 4.
        return juce::Rectangle<int> (2, 2).withCentre ((centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * radius * 0.85f).toInt());
    }();

    // Lies across the top edge of "Crush Group", which starts at 390, 220, where the group's title
    // is drawn.
    const juce::Rectangle<int> crushTitle (395, 215, 50, 12);
    // The slider is a direct child of the editor, so its bounds are already image coordinates.
    const auto prePostArea = f.child<juce::Slider> ("Pre Post").getBounds();
    // Narrower than isDark on purpose of telling greys apart: 0x1a1a1a and 0x333333 differ from
    // 0x263238 by 12 and 13 in red and are rejected, while the thumb's own colour passes.
    const auto isThumbGrey = [] (juce::Colour c) { return std::abs (c.getRed() - 0x26) < 6 && std::abs (c.getGreen() - 0x32) < 6 && std::abs (c.getBlue() - 0x38) < 6; };

    auto image = f.snapshot();
    EXPECT_GT (countPixels (image, crushTitle, isOrange), 10);
    EXPECT_EQ (countPixels (image, pointerTip, isOrange), 0);
    EXPECT_EQ (countPixels (image, pointerTip, isDark), 4);
    EXPECT_GT (countPixels (image, prePostArea, isThumbGrey), 20);
    EXPECT_EQ (countPixels (image, prePostArea, isOrange), 0);

    f.fixture.set ("filter_active", 1.0f);
    // This first image is thrown away and the next one measured, so a colour that changes during
    // one paint is visible in the second.
    f.snapshot();
    image = f.snapshot();
    EXPECT_EQ (countPixels (image, pointerTip, isOrange), 4);
    EXPECT_GT (countPixels (image, prePostArea, isOrange), 20);
}

// Opens and closes the editor repeatedly on one processor, checking that the parameter value and
// the processor's analyser survive each round.
TEST (Editor, CreatingAndDeletingFiftyTimesKeepsTheProcessorIntact)
{
    test::ProcessorFixture fixture;
    fixture.set ("bits", 7.0f);

    for (int i = 0; i < 50; ++i)
    {
        // Deleted at the end of each round, so the next call has to build a new editor instead of
        // finding one still active.
        std::unique_ptr<juce::AudioProcessorEditor> editor (fixture.processor->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (fixture.processor->getActiveEditor(), editor.get());
        // The analyser belongs to the processor and is merely shown by the editor, so closing the
        // editor must detach it without deleting it. The check for a null parent after the loop
        // covers the detaching.
        EXPECT_EQ (editor->getChildComponent (0), &fixture.processor->analyser);
        editor->createComponentSnapshot (editor->getLocalBounds());

        for (auto* c : editor->getChildren())
        {
            if (c->getName() == "Quality slider")
            {
                EXPECT_NEAR (dynamic_cast<juce::Slider&> (*c).getValue(), 7.0, 1.0e-6);
            }
        }
    }

    EXPECT_EQ (fixture.processor->getActiveEditor(), nullptr);
    EXPECT_EQ (fixture.processor->analyser.getParentComponent(), nullptr);
    EXPECT_FLOAT_EQ (fixture.get ("bits"), 7.0f);
}

// Paints a meter once per level and counts the lit rows. The cases fit a linear scale from -48 dB
// to 0 dB over 138 rows: 0.0630957 is -24 dB and gives 69, 0.9 is about -0.9 dB and gives 136.
// Levels above 1 stop at the full height; zero, negative and NaN levels draw no bar.
TEST (Meter, BarHeightFollowsDecibels)
{
    struct Case { float level; int expectedRows; bool redTop; };
    const Case cases[] {
        { 0.0630957f, 69, false }, { 1.0f, 138, true }, { 4.0f, 138, true }, { 0.9f, 136, false },
        { 0.0f, 0, false }, { -0.5f, 0, false }, { std::nanf (""), 0, false },
    };

    for (const auto& c : cases)
    {
        // Declared before the meter so that it is destroyed after it, since the meter is given
        // this variable as its source.
        std::atomic<float> level { 0.0f };
        Meter meter;
        meter.setBounds (0, 0, 15, 140);
        meter.setSource (level);
        // Attaching the source must leave the level as it was. The case's level is stored
        // afterwards, so the paint below is the first to see it.
        EXPECT_EQ (level.load(), 0.0f);
        level.store (c.level);

        // Take exactly one snapshot per case: painting multiplies the level by the decay, and the
        // last check expects that to have happened once.
        const auto image = meter.createComponentSnapshot (meter.getLocalBounds());
        int rows = 0;
        // Column 7 is the middle of the 15 pixel width. Any pixel that differs from the background
        // grey counts as part of the bar, whatever its colour.
        for (int y = 0; y < 140; ++y)
            rows += image.getPixelAt (7, y) != juce::Colour (0xff333333) ? 1 : 0;

        EXPECT_NEAR (rows, c.expectedRows, 1) << c.level;

        const auto top = image.getPixelAt (7, 2);
        // The bars of 0 and 69 rows end far below this pixel, so the colour is compared just for
        // the tall ones. Red must be more than twice green, which separates a full bar from one at
        // 0.9.
        if (c.expectedRows > 130)
        {
            EXPECT_EQ (top.getRed() > 2 * top.getGreen(), c.redTop) << c.level;
        }

        // The paint decayed the shared value in place.
        if (c.level > 0.0f)
        {
            // Not reached for zero, negative or NaN levels; a NaN would fail the comparison even
            // if left untouched, as it equals nothing.
            EXPECT_FLOAT_EQ (level.load(), c.level * Meter::decay) << c.level;
        }
    }
}

// Finds the drawn scale dots by pixel and compares their angles with the slider's skew, so that a
// dot marks the value the pointer would show there.
TEST (LookAndFeel, ScaleDotsSitOnTheSkewedValues)
{
    // Dots lie on a ring just outside the knob; find their angles from the drawn pixels.
    auto dotAngles = [] (double skew)
    {
        MyLookAndFeel look;
        look.setNumTicks (3);
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&look);
        slider.setRange (0.0, 1.0);
        slider.setSkewFactor (skew);
        slider.setBounds (0, 0, 200, 200);
        const auto image = slider.createComponentSnapshot (slider.getLocalBounds());
        // The slider does not own its look and feel, so the pointer is cleared before the local
        // object goes away.
        slider.setLookAndFeel (nullptr);

        std::vector<std::pair<double, double>> weighted;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
            {
                // Offsets are taken from the pixel's centre to the middle of the 200 x 200 slider.
                // The ring between radius 90 and 99 keeps the knob itself out of the measurement.
                const auto dx = x + 0.5 - 100.0, dy = y + 0.5 - 100.0;
                const auto r = std::hypot (dx, dy);
                const auto alpha = image.getPixelAt (x, y).getAlpha();

                if (r > 90.0 && r < 99.0 && alpha > 0)
                    weighted.emplace_back (std::atan2 (dx, -dy), alpha);
            }

        // Sorting by angle puts the pixels of one dot next to each other, so a gap can separate
        // the dots. This works because no dot sits straight down, where atan2 jumps from pi to -pi
        // and would split it.
        std::sort (weighted.begin(), weighted.end());
        std::vector<double> angles;
        double sum = 0.0, weight = 0.0, last = -10.0;

        for (const auto& [angle, w] : weighted)
        {
            // A gap above 0.1 radians closes the current dot, whose angle is the mean weighted by
            // alpha, so faint edge pixels count less. The weight test keeps the first pixel, which
            // is far from the starting -10, from adding an empty dot.
            if (angle - last > 0.1 && weight > 0.0)
            {
                angles.push_back (sum / weight);
                sum = weight = 0.0;
            }

            sum += angle * w;
            weight += w;
            last = angle;
        }

        // The last dot has no gap after it, so it is added here.
        if (weight > 0.0)
            angles.push_back (sum / weight);

        return angles;
    };

    // JUCE's default arc runs from 1.2 pi to 2.8 pi, clockwise from straight up.
    auto wrap = [] (double a) { return std::remainder (a, juce::MathConstants<double>::twoPi); };
    // The expected angles are wrapped to -pi..pi to match atan2. The middle dot shows the skew:
    // with 1.0 it lies at 2.0 pi, which wraps to 0; with 0.5 the proportion is 0.707, giving 2.33
    // pi, which wraps to about 1.04 radians.
    const auto start = 1.2 * juce::MathConstants<double>::pi, arc = 1.6 * juce::MathConstants<double>::pi;

    for (const auto skew : { 1.0, 0.5 })
    {
        auto angles = dotAngles (skew);
        ASSERT_EQ (angles.size(), 3u) << "skew " << skew;

        std::vector<double> expected { wrap (start), wrap (start + arc * std::pow (0.5, skew)), wrap (start + arc) };
        std::sort (expected.begin(), expected.end());

        // At a radius of about 95 pixels, 0.03 radians is nearly 3 pixels. That allows for
        // rounding but is far below the 1.04 between the skewed and unskewed middle dot.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR (angles[i], expected[i], 0.03) << "skew " << skew << " dot " << i;
    }
}

TEST (Editor, TheStripsTabsShowOnePageAtATime)
{
    EditorFixture f;
    auto& converterTab = f.child<juce::TextButton> ("Converter Tab");
    auto& followerTab = f.child<juce::TextButton> ("Follower Tab");
    // One list from each page serves as a handle to it: the list's parent is the page whose
    // visibility is checked.
    auto& converterList = f.child<juce::ComboBox> ("Rate Unit List");
    auto& followerList = f.child<juce::ComboBox> ("Follow Source List");

    // The converter's page first, then each tab's own; a tab shows as pressed while its
    // page shows, and only then.
    for (const auto& [tab, follower] : { std::pair { &followerTab, true }, std::pair { &converterTab, false }, std::pair { &followerTab, true } })
    {
        // triggerClick posts the click rather than performing it, so messages must be dispatched
        // before anything changes. Starting with the follower's tab matters, since the converter's
        // page already shows and a click there would meet the condition at once.
        tab->triggerClick();
        ASSERT_TRUE (test::dispatchUntil ([&] { return tab->getToggleState() && followerList.getParentComponent()->isVisible() == follower; }));
        EXPECT_EQ (followerTab.getToggleState(), follower);
        EXPECT_EQ (converterTab.getToggleState(), ! follower);
        EXPECT_EQ (followerList.getParentComponent()->isVisible(), follower);
        EXPECT_EQ (converterList.getParentComponent()->isVisible(), ! follower);
    }
}
