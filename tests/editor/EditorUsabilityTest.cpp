// The editor as a user meets it: presets saved and loaded through the real button handler
// (with the dialogs answered by the test), failures that are reported, typed values, keys
// and tooltips.

#include "editor/ManualLocation.h"
#include "editor/PluginEditor.h"
#include "editor/PresetDialogs.h"
#include "state/PresetFiles.h"
#include "editor/PresetSelector.h"
#include "state/FactoryPresets.h"
#include "support/CommaLocale.h"
#include "support/Descendants.h"
#include "support/ListedParameters.h"
#include "support/MessageLoop.h"
#include "support/TestSignals.h"
#include "text/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Answers the preset dialogs as told and records what the editor asked and reported.
    struct ScriptedDialogs : PresetDialogs
    {
        // An empty fileToLoad is how a test plays a user who cancels the dialog; the start folder
        // is recorded in either case.
        std::optional<juce::File> chooseFileToLoad (const juce::File& startFolder) override
        {
            loadStartedIn = startFolder;
            return fileToLoad;
        }

        // The returned file is the name as the user typed it. Adding an extension is the editor's
        // job, so the tests can check what it makes of the bare name.
        std::optional<juce::File> chooseFileToSave (const juce::File& startFolder) override
        {
            saveStartedIn = startFolder;
            return fileToSave;
        }

        // The list grows by one file per question and the dialogs never clear it, so a test that
        // clicks several times compares running totals.
        bool confirmOverwrite (const juce::File& file) override
        {
            overwriteAskedFor.push_back (file);
            return allowOverwrite;
        }

        // Title and message are joined as "title: message", which lets a test check how the report
        // begins, what it contains or its whole text with one string.
        void showProblem (const juce::String& title, const juce::String& message) override
        {
            problems.push_back (title + ": " + message);
        }

        // Both start empty, so a click in a test that sets no answer counts as a cancelled dialog.
        std::optional<juce::File> fileToLoad, fileToSave;
        bool allowOverwrite = true;
        juce::File loadStartedIn, saveStartedIn;
        std::vector<juce::File> overwriteAskedFor;
        std::vector<juce::String> problems;
    };

    // Runs the message loop for a fixed 80 ms so that queued callbacks and timers get their turn.
    // It checks no condition; where a test needs one particular state it waits with dispatchUntil
    // instead.
    void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (80); }

    struct EditorUse : testing::Test
    {
        // Gives each test an empty folder of its own and an editor whose dialogs are scripted, so
        // no real file chooser opens and the user's own presets stay out of play.
        void SetUp() override
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vozarezoza-editor", "");
            ASSERT_TRUE (folder.createDirectory().wasOk());
            // createEditorIfNeeded hands ownership to the caller, so the unique_ptr has to delete
            // the editor.
            editor.reset (dynamic_cast<PluginEditor*> (fixture.processor->createEditorIfNeeded()));
            auto scripted = std::make_unique<ScriptedDialogs>();
            // The plain pointer must be taken before the move, because scripted is empty
            // afterwards. From then on the editor owns the dialogs, and this pointer is good only
            // while the editor keeps them.
            dialogs = scripted.get();
            editor->setPresetDialogs (std::move (scripted));
            fixture.processor->presetFolder = folder;
            settle();
        }

        // The editor goes first, while the processor it belongs to still exists in the fixture;
        // the folder is then removed with whatever the test saved in it.
        void TearDown() override
        {
            editor.reset();
            folder.deleteRecursively();
        }

        /** The control of that name, on the editor or in a page of its strip. */
        template <typename Type>
        Type& child (const char* name)
        {
            // A control of the wrong type throws std::bad_cast from the reference cast, and a
            // missing name throws below with that name as its text. Either way the test fails at
            // the lookup instead of going on with a null pointer.
            if (auto* c = test::findNamed (*editor, name))
                return dynamic_cast<Type&> (*c);

            throw std::runtime_error (name);
        }

        // Calls the handler directly, with no mouse event and no message loop in between, so a
        // test can check the outcome on the very next line. Whether the button is visible or
        // enabled plays no part.
        void click (const char* buttonName) { editor->buttonClicked (&child<juce::Button> (buttonName)); }

        /** Types into the slider's own text box, as the user does, and lets the value arrive. */
        void typeInto (const char* sliderName, const char* text)
        {
            typeIntoSlider (child<juce::Slider> (sliderName), text);
        }

        // The text box is a label among the slider's direct children; if there were several, the
        // last would be used. The assertion leaves only this helper, so a calling test still runs
        // its next line after a failure here.
        static void typeIntoSlider (juce::Slider& slider, const juce::String& text)
        {
            juce::Label* textBox = nullptr;

            for (auto* part : slider.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (part))
                    textBox = label;

            ASSERT_NE (textBox, nullptr) << slider.getName();
            // The synchronous notification makes the slider read the text before setText returns.
            // A JUCE label notifies only when its text changes, so typing what the box already
            // shows would test nothing.
            textBox->setText (text, juce::sendNotificationSync);
            settle();
        }

        // Declared before the editor so that it is destroyed after it: members go in reverse
        // order, and an editor must not outlive its processor.
        test::ProcessorFixture fixture;
        std::unique_ptr<PluginEditor> editor;
        ScriptedDialogs* dialogs = nullptr;
        juce::File folder;
    };
}

TEST_F (EditorUse, APresetSavedWithoutExtensionShowsUpInLoadAndRoundTrips)
{
    fixture.set ("bits", 5.0f);
    fixture.set ("filter type", 2.0f);
    dialogs->fileToSave = folder.getChildFile ("presetA");
    click ("save button");

    EXPECT_TRUE (dialogs->problems.empty());
    EXPECT_EQ (dialogs->saveStartedIn, folder);
    // Counting the files as well as naming them shows that the save left no second .xml file
    // beside presetA.xml.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.xml").size(), 1);
    EXPECT_TRUE (folder.getChildFile ("presetA.xml").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("presetA").exists());

    // A name with an extension is kept as typed.
    dialogs->fileToSave = folder.getChildFile ("bank.vzp");
    click ("save button");
    EXPECT_TRUE (folder.getChildFile ("bank.vzp").existsAsFile());

    // Both parameters are moved away from the saved 5 and 2 first; otherwise the checks after the
    // load would pass even if it did nothing.
    fixture.set ("bits", 20.0f);
    fixture.set ("filter type", 0.0f);
    dialogs->fileToLoad = folder.getChildFile ("presetA.xml");
    click ("LOAD button");
    EXPECT_TRUE (dialogs->problems.empty());
    EXPECT_FLOAT_EQ (fixture.get ("bits"), 5.0f);
    EXPECT_FLOAT_EQ (fixture.get ("filter type"), 2.0f);
}

// The user types "presetA" but "presetA.xml" is what gets written, so the question has to name the
// second. Asking about the typed name would find no such file and replace the old preset without a
// word.
TEST_F (EditorUse, TheOverwriteQuestionIsAboutTheFileWritten)
{
    const auto written = folder.getChildFile ("presetA.xml");
    written.replaceWithText ("old");
    dialogs->fileToSave = folder.getChildFile ("presetA");

    // With the answer no, the click must still ask once and leave the text "old" in place.
    dialogs->allowOverwrite = false;
    click ("save button");
    ASSERT_EQ (dialogs->overwriteAskedFor.size(), 1u);
    EXPECT_EQ (dialogs->overwriteAskedFor[0], written);
    EXPECT_EQ (written.loadFileAsString(), "old");

    dialogs->allowOverwrite = true;
    click ("save button");
    EXPECT_EQ (dialogs->overwriteAskedFor.size(), 2u);
    juce::MemoryBlock saved;
    written.loadFileAsData (saved);
    // Compares the file byte for byte with the processor's preset state. This works because no
    // parameter changes between the save and this line.
    EXPECT_EQ (saved, fixture.processor->getPresetState());

    // No question for a new name.
    dialogs->fileToSave = folder.getChildFile ("fresh");
    // The total stays at 2 from the two earlier clicks, which shows that this one asked nothing.
    click ("save button");
    EXPECT_EQ (dialogs->overwriteAskedFor.size(), 2u);
}

TEST_F (EditorUse, ARefusedLoadIsReportedAndChangesNothing)
{
    juce::MemoryBlock blob;
    fixture.processor->getStateInformation (blob);
    folder.getChildFile ("text.xml").replaceWithText ("just some words");
    // Half of a valid state: it begins like the real thing and then breaks off, so a check of its
    // beginning alone would not be enough to refuse it.
    folder.getChildFile ("cut.xml").replaceWithData (blob.getData(), blob.getSize() / 2);
    // Well-formed XML with the right content is refused too, since it lacks the bytes that a saved
    // preset has in front of its XML.
    folder.getChildFile ("plain.xml").replaceWithText (fixture.processor->parameters.copyState().toXmlString());

    // Puts one step into the undo history. A successful load empties that history, so finding the
    // step still there after a refused load shows that the refusal came before anything was
    // touched.
    fixture.processor->parameters.getParameterAsValue ("Rate").setValue (12.0f);
    settle();
    ASSERT_TRUE (fixture.processor->undoManager.canUndo());
    const auto rate = fixture.get ("Rate");

    for (const auto* name : { "text.xml", "cut.xml", "plain.xml" })
    {
        // Cleared in each round so that the count of one below belongs to this file alone.
        dialogs->problems.clear();
        dialogs->fileToLoad = folder.getChildFile (name);
        click ("LOAD button");

        ASSERT_EQ (dialogs->problems.size(), 1u) << name;
        EXPECT_TRUE (dialogs->problems[0].contains (folder.getChildFile (name).getFullPathName())) << dialogs->problems[0];
        EXPECT_TRUE (dialogs->problems[0].contains ("is not a vozareZOZA preset. Nothing was changed.")) << dialogs->problems[0];
        EXPECT_FLOAT_EQ (fixture.get ("Rate"), rate) << name;
        EXPECT_TRUE (fixture.processor->undoManager.canUndo()) << name;
    }

    // Cancelling says nothing.
    dialogs->problems.clear();
    dialogs->fileToLoad.reset();
    click ("LOAD button");
    EXPECT_TRUE (dialogs->problems.empty());
}

TEST_F (EditorUse, AFailedSaveIsReportedAndKeepsWhatWasThere)
{
    // Two targets that cannot be written: a path below something that is a plain file, and a name
    // already taken by a folder with content. The dialogs allow overwriting by default, so an
    // overwrite question would not be what stops the save.
    const auto notAFolder = folder.getChildFile ("afile");
    notAFolder.replaceWithText ("x");
    const auto folderTarget = folder.getChildFile ("dir.xml");
    folderTarget.createDirectory();
    folderTarget.getChildFile ("inside").replaceWithText ("y");

    for (const auto& target : { notAFolder.getChildFile ("p.xml"), folderTarget })
    {
        dialogs->problems.clear();
        dialogs->fileToSave = target;
        click ("save button");

        ASSERT_EQ (dialogs->problems.size(), 1u) << target.getFullPathName();
        EXPECT_TRUE (dialogs->problems[0].startsWith ("Preset not saved")) << dialogs->problems[0];
        EXPECT_TRUE (dialogs->problems[0].contains ("\"" + target.getFullPathName() + "\" could not be saved: ")) << dialogs->problems[0];
    }

    // Looks inside both obstacles, because a save that first cleared its target away would report
    // the same failure but lose the "x" or the "y".
    EXPECT_EQ (notAFolder.loadFileAsString(), "x");
    EXPECT_EQ (folderTarget.getChildFile ("inside").loadFileAsString(), "y");
}

TEST (PresetFolders, TheDialogsStartWhereTheUserCanWrite)
{
    const juce::File shared ("/opt"), documents (juce::File::getSpecialLocation (juce::File::tempDirectory)), home ("/");
    // Write access is passed in as a function, so the result does not hang on the rights of
    // whoever runs the test. The folders themselves are real paths.
    const auto unwritableShared = [&] (const juce::File& f) { return f != shared; };
    const auto allWritable = [] (const juce::File&) { return true; };

    EXPECT_EQ (PresetFiles::firstWritableFolder ({ shared, documents, home }, unwritableShared), documents);
    EXPECT_EQ (PresetFiles::firstWritableFolder ({ shared, documents, home }, allWritable), shared);
    // The missing folder passes the write check, as it is not the shared one, yet home is chosen:
    // a candidate must also exist. For the same reason the case above relies on /opt being
    // present.
    EXPECT_EQ (PresetFiles::firstWritableFolder ({ shared, documents.getChildFile ("missing"), home }, unwritableShared), home);

    const auto start = PresetFiles::defaultFolder();
    EXPECT_TRUE (start.isDirectory());
    EXPECT_TRUE (start.hasWriteAccess());
}

TEST_F (EditorUse, TypedTextThatIsNoNumberLeavesTheValueAlone)
{
    // The cases run in order on one editor, so a rejected text expects what the case before it
    // left. "-6 dB" sets the gain to -6, and "louder" must then leave it at -6.
    struct Case { const char* slider; const char* parameterID; const char* typed; float expected; };
    const Case cases[] {
        { "Quality slider", "bits", "abc", 8.0f },
        { "Quality slider", "bits", "", 8.0f },
        { "Quality slider", "bits", "nan", 8.0f },
        { "Quality slider", "bits", "8 or so", 8.0f },
        { "Quality slider", "bits", "12 bit", 12.0f },
        { "Quality slider", "bits", " 6.5 ", 6.5f },
        { "Gain IN", "Gain In", "-6 dB", -6.0f },
        { "Gain IN", "Gain In", "louder", -6.0f },
        { "Filter Frequency", "frequency", "1.2k", 1200.0f },
        { "Filter Frequency", "frequency", "2.5 kHz", 2500.0f },
        { "Filter Frequency", "frequency", "440Hz", 440.0f },
        { "Rate Slider", "Rate", "20 samples", 20.0f },
    };

    // Starts from 8, which is neither the default of 24 nor the lower bound of 1, so a rejected
    // text that reset or limited the value would be noticed.
    fixture.set ("bits", 8.0f);
    settle();

    for (const auto& c : cases)
    {
        typeInto (c.slider, c.typed);
        EXPECT_FLOAT_EQ (fixture.get (c.parameterID), c.expected) << c.slider << " \"" << c.typed << "\"";
    }
}

TEST_F (EditorUse, TypedValuesAndPresetFilesInACommaLocale)
{
    // Has to live to the end of the test, since the typing, the saving and the loading are all
    // meant to run under this locale.
    test::CommaLocale german;
    VOZ_ASSERT_COMMA_LOCALE (german);

    // A decimal point is read everywhere, a decimal comma where the user writes one.
    struct Case { const char* slider; const char* parameterID; const char* typed; float expected; };
    // The unit scales the number after its separator is read: "22,05 kHz" becomes 22.05 times
    // 1000, or 22050. Dropping the comma would give 2205 times 1000, and stopping at it would give
    // 22 times 1000.
    const Case cases[] {
        { "Quality slider", "bits", "4.5", 4.5f },
        { "Quality slider", "bits", "6,5 bit", 6.5f },
        { "Gain IN", "Gain In", "-7.5 dB", -7.5f },
        { "Filter Frequency", "frequency", "1,5k", 1500.0f },
        { "Filter Frequency", "frequency", "2.25 kHz", 2250.0f },
        { "Rate Hz", "rate_hz", "22,05 kHz", 22050.0f },
        { "Jitter", "jitter", "12,5 %", 12.5f },
    };

    // Rate Hz takes typing in Hz mode, where it is enabled.
    fixture.set ("rate_unit", 1.0f);

    for (const auto& c : cases)
    {
        typeInto (c.slider, c.typed);
        EXPECT_FLOAT_EQ (fixture.get (c.parameterID), c.expected) << c.slider << " \"" << c.typed << "\"";
    }

    // A preset file saved here comes back whole, and holds no decimal comma.
    fixture.set ("drywet", 0.75f);
    // A value with four digits before the point and one after shows both kinds of damage: "1234,5"
    // from a decimal comma and "1.234,5" from digit grouping would each fail the search for
    // "1234.5".
    fixture.set ("amount3", 1234.5f);
    dialogs->fileToSave = folder.getChildFile ("German.xml");
    click ("save button");
    EXPECT_TRUE (dialogs->problems.empty());
    juce::MemoryBlock saved;
    ASSERT_TRUE (folder.getChildFile ("German.xml").loadFileAsData (saved));
    // The XML text starts after eight leading bytes. This check keeps the length passed below
    // above zero.
    ASSERT_GT (saved.getSize(), 8u);
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 8);
    EXPECT_TRUE (text.contains ("1234.5")) << text;

    // Moves both values away again so that only the load can bring back 0.75 and 1234.5.
    fixture.set ("drywet", 0.1f);
    fixture.set ("amount3", 300.0f);
    dialogs->fileToLoad = folder.getChildFile ("German.xml");
    click ("LOAD button");
    EXPECT_TRUE (dialogs->problems.empty());
    EXPECT_FLOAT_EQ (fixture.get ("drywet"), 0.75f);
    EXPECT_FLOAT_EQ (fixture.get ("amount3"), 1234.5f);
}

TEST_F (EditorUse, CtrlZUndoesAndCtrlShiftZOrCtrlYRedoOneStepEach)
{
    auto& bits = child<juce::Slider> ("Quality slider");
    // Makes one change that is exactly one undo step. It must wait for the tree before closing the
    // transaction, because the undo history records the change only when the value arrives there.
    auto change = [&] (double value)
    {
        bits.setValue (value, juce::sendNotificationSync);
        // A value set without a gesture reaches the undo history when the tree's timer runs.
        ASSERT_TRUE (test::dispatchUntil ([&] { return (double) fixture.processor->parameters.state.getChildWithProperty ("id", "bits").getProperty ("value") == value; }));
        // Without a new transaction here the changes to 10 and 5 could merge, and a single Ctrl+Z
        // would go from 5 straight back to 24.
        fixture.processor->undoManager.beginNewTransaction();
    };

    change (10.0);
    change (5.0);
    ASSERT_FLOAT_EQ (fixture.get ("bits"), 5.0f);

    const auto ctrl = juce::ModifierKeys::commandModifier;
    // The key goes straight to the editor, so keyboard focus plays no part. The true result means
    // the editor used the key and it travels no further.
    auto press = [&] (juce::KeyPress key) { EXPECT_TRUE (editor->keyPressed (key)); };

    // The history is 24, 10, 5. Two undos go to 10 and 24, then the two redo keys go to 10 and 5,
    // one step per press.
    press (juce::KeyPress ('z', ctrl, 0));
    EXPECT_FLOAT_EQ (fixture.get ("bits"), 10.0f);
    press (juce::KeyPress ('z', ctrl, 0));
    EXPECT_FLOAT_EQ (fixture.get ("bits"), 24.0f);
    press (juce::KeyPress ('z', ctrl | juce::ModifierKeys::shiftModifier, 0));
    EXPECT_FLOAT_EQ (fixture.get ("bits"), 10.0f);
    press (juce::KeyPress ('y', ctrl, 0));
    EXPECT_FLOAT_EQ (fixture.get ("bits"), 5.0f);

    // Other keys are left to the rest of the window.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('z', 0, 0)));
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('q', ctrl, 0)));
    EXPECT_FLOAT_EQ (fixture.get ("bits"), 5.0f);
}

TEST_F (EditorUse, EveryControlHasATooltip)
{
    // Counted so that the test cannot pass by finding nothing, and so that a control added or
    // removed shows up here.
    int controls = 0;

    for (auto* c : test::descendants (*editor))
    {
        auto* tooltip = dynamic_cast<juce::SettableTooltipClient*> (c);

        // Labels can carry tooltips too, and the sliders' text boxes are labels, so they would
        // otherwise count as controls of their own.
        if (tooltip == nullptr || dynamic_cast<juce::Label*> (c) != nullptr || dynamic_cast<juce::GroupComponent*> (c) != nullptr)
            continue;

        ++controls;
        EXPECT_TRUE (tooltip->getTooltip().isNotEmpty()) << c->getName();
    }

    // 25 sliders, 11 lists (the size among them), 7 switches, 8 buttons (help and the strip's tabs
    // among them), and the preset selector's list and two buttons.
    EXPECT_EQ (controls, 54);
    EXPECT_EQ (child<juce::Slider> ("Quality slider").getTooltip(), "Bit depth of the crusher, 1 to 24 bits");
    EXPECT_EQ (child<juce::Slider> ("Rate Slider").getTooltip(), "Hold each value for 1 to 200 samples");
    EXPECT_EQ (child<juce::Slider> ("Filter Frequency").getTooltip(), "Cutoff of the filter, 50 Hz to 20 kHz");
}

TEST_F (EditorUse, ThePresetSelectorLoadsStepsAndMarksAChangedPreset)
{
    auto& selector = child<PresetSelector> ("Preset Selector");
    juce::ComboBox* list = nullptr;
    juce::Button *previous = nullptr, *next = nullptr;

    for (auto* part : selector.getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (part))
            list = box;
        else if (part->getName() == "previous preset button")
            previous = dynamic_cast<juce::Button*> (part);
        else if (part->getName() == "next preset button")
            next = dynamic_cast<juce::Button*> (part);
    }

    ASSERT_TRUE (list != nullptr && previous != nullptr && next != nullptr);
    EXPECT_EQ (list->getText(), "Default");
    EXPECT_FALSE (list->getTooltip().isEmpty());

    // One choice in the list loads the factory preset, as a preset file loads.
    fixture.set ("Rate", 12.0f);
    // Item ids are the bank index plus one, because JUCE keeps id 0 for "nothing selected".
    list->setSelectedId (FactoryPresets::indexOf ("4-bit") + 1, juce::sendNotificationSync);
    EXPECT_EQ (fixture.processor->getCurrentProgram(), FactoryPresets::indexOf ("4-bit"));
    EXPECT_FLOAT_EQ (fixture.get ("bits"), 4.0f);
    // Rate was moved to 12 just before and is back at 1, so the preset sets more than the bit
    // depth. The load also empties the undo history, as the next check shows.
    EXPECT_FLOAT_EQ (fixture.get ("Rate"), 1.0f);
    EXPECT_FALSE (fixture.processor->undoManager.canUndo());
    EXPECT_EQ (list->getText(), "4-bit");

    // Next and previous step through the bank.
    next->triggerClick();
    // triggerClick only posts the click, so the program changes later, in the message loop. The
    // step needs a preset after "4-bit" in the bank.
    ASSERT_TRUE (test::dispatchUntil ([&] { return fixture.processor->getCurrentProgram() == FactoryPresets::indexOf ("4-bit") + 1; }));
    EXPECT_EQ (list->getText(), FactoryPresets::bank()[(size_t) FactoryPresets::indexOf ("4-bit") + 1].name);
    previous->triggerClick();
    ASSERT_TRUE (test::dispatchUntil ([&] { return fixture.processor->getCurrentProgram() == FactoryPresets::indexOf ("4-bit"); }));

    // A control moved: the name shows it; another preset clears the mark.
    fixture.set ("bits", 6.0f);
    EXPECT_TRUE (test::dispatchUntil ([&] { return list->getText() == "4-bit *"; })) << list->getText();

    // A preset the user saved into the preset folder is in the list and loads from it.
    dialogs->fileToSave = folder.getChildFile ("mine.xml");
    click ("save button");
    // Saving makes the new file the current preset at once: the name appears without its
    // extension, and the mark for changes is gone.
    EXPECT_EQ (list->getText(), "mine");
    // Ids of user presets are not known beforehand, so the item is looked up by its text; 0 stays
    // as the sign for not found.
    int mineId = 0;
    for (int i = 0; i < list->getNumItems(); ++i)
        if (list->getItemText (i) == "mine")
            mineId = list->getItemId (i);
    ASSERT_GT (mineId, 0);

    // Id 1 is the first factory preset, with 24 bits. Going there first makes the return to 6
    // proof that the file was read.
    list->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (fixture.get ("bits"), 24.0f);
    list->setSelectedId (mineId, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (fixture.get ("bits"), 6.0f);
    EXPECT_EQ (list->getText(), "mine");
}

TEST_F (EditorUse, ThePresetNameFollowsWhatTheHostLoads)
{
    auto& selector = child<PresetSelector> ("Preset Selector");
    juce::ComboBox* list = nullptr;

    for (auto* part : selector.getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (part))
            list = box;

    ASSERT_TRUE (list != nullptr);

    // A program from the host's own preset menu, then a control moved.
    fixture.processor->setCurrentProgram (FactoryPresets::indexOf ("Telephone"));
    EXPECT_TRUE (test::dispatchUntil ([&] { return list->getText() == "Telephone"; })) << list->getText();
    fixture.set ("Rate", 18.0f);
    EXPECT_TRUE (test::dispatchUntil ([&] { return list->getText() == "Telephone *"; })) << list->getText();

    // A session reopened over it: the name and the mark it was saved with.
    test::ProcessorFixture other;
    // A second processor supplies the session, so the name shown afterwards can only have come out
    // of the saved state. The "Telephone *" on display must lose its mark as well as its name.
    other.processor->setCurrentProgram (FactoryPresets::indexOf ("4-bit"));
    juce::MemoryBlock state;
    other.processor->getStateInformation (state);
    fixture.processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (test::dispatchUntil ([&] { return list->getText() == "4-bit"; })) << list->getText();
    // 4.57 differs from the 4 bits of the preset, so this session has to come back as "4-bit" with
    // the mark.
    other.set ("bits", 4.57f);
    other.processor->getStateInformation (state);
    fixture.processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (test::dispatchUntil ([&] { return list->getText() == "4-bit *"; })) << list->getText();
}

TEST_F (EditorUse, TheHelpButtonSaysSoWhenNoManualIsInstalled)
{
    // Opening a browser is left to the system; without a manual there is nothing to open,
    // and the user is told instead of nothing happening.
    editor->setManualFinder ([this] { return folder.getChildFile ("no-manual/index.html"); });
    // The finder points into the test's empty folder, so no manual turns up even on a machine that
    // has one installed.
    click ("Help button");
    ASSERT_EQ (dialogs->problems.size(), 1u);
    EXPECT_EQ (dialogs->problems[0], "Manual: No manual is installed. It comes with the packages and the Windows installer.");
}

TEST (ManualLocation, EachInstallationFindsItsOwnManual)
{
    // Each layout the packages install, in a folder of its own: the binary that asks, and
    // where its manual lies.
    const struct { const char* binary; const char* manual; } layouts[] {
        { "usr/bin/vozareZOZA", "usr/share/doc/vozarezoza/manual/index.html" },                           // .deb, app
        { "usr/lib/lv2/vozareZOZA.lv2/vozareZOZA.so", "usr/share/doc/vozarezoza/manual/index.html" },     // .deb, LV2
        { "usr/lib/vst3/vozareZOZA.vst3/Contents/x86_64-linux/vozareZOZA.so", "usr/share/doc/vozarezoza/manual/index.html" },
        { "home/.local/bin/vozareZOZA", "home/.local/share/doc/vozarezoza/manual/index.html" },           // archive
        { "Program Files/vozareZOZA/vozareZOZA.exe", "Program Files/vozareZOZA/manual/index.html" },      // Windows
        { "src/build/vozareZOZA_artefacts/Release/Standalone/vozareZOZA", "src/build/manual/index.html" }, // a build
    };

    for (const auto& layout : layouts)
    {
        // Only a free path is wanted from TemporaryFile; a folder is made there instead of a file,
        // and it is deleted with its content at the end of the round.
        const juce::TemporaryFile root;
        ASSERT_TRUE (root.getFile().createDirectory().wasOk());
        const auto manual = root.getFile().getChildFile (layout.manual);
        ASSERT_TRUE (manual.create().wasOk());

        // The binary itself is never created, so the candidates have to follow from its path
        // alone. For the build layout, going up three levels from Standalone leads to src/build,
        // where manual/index.html lies.
        const auto candidates = ManualLocation::candidatesFor (root.getFile().getChildFile (layout.binary));
        const auto* found = std::find_if (candidates.begin(), candidates.end(), [] (const juce::File& f) { return f.existsAsFile(); });
        ASSERT_NE (found, candidates.end()) << layout.binary;
        // Comparing the path, not just its existence, rules out a manual found elsewhere on the
        // machine.
        EXPECT_EQ (*found, manual) << layout.binary;
        root.getFile().deleteRecursively();
    }
}

TEST_F (EditorUse, EveryListedBoundTypedIntoItsControlIsTakenAsPrinted)
{
    // Every continuous parameter's minimum, maximum and default as --list-params prints them,
    // typed into its control's text box; the next float beyond a bound is limited to it.
    for (const auto& parameter : test::listedParameters())
    {
        if (parameter.kind != "float")
            continue;

        juce::Slider* slider = nullptr;

        // The link from parameter to control is the component ID, which must equal the parameter's
        // ID; the visible name can differ, as "Gain IN" does from "Gain In".
        for (auto* c : test::descendants (*editor))
            if (c->getComponentID() == parameter.id)
                slider = dynamic_cast<juce::Slider*> (c);

        ASSERT_NE (slider, nullptr) << "no control for " << parameter.id;
        auto* ranged = fixture.processor->parameters.getParameter (parameter.id);
        const auto minimum = ranged->convertFrom0to1 (0.0f), maximum = ranged->convertFrom0to1 (1.0f);

        // Nine significant digits are enough to tell neighbouring floats apart. For a maximum of
        // 24 the next float prints as 24.0000019; with fewer digits it could round to 24 and would
        // no longer lie beyond the bound.
        const std::pair<juce::String, float> cases[] {
            { parameter.minimum, minimum },
            { parameter.maximum, maximum },
            { parameter.defaultValue, ranged->convertFrom0to1 (ranged->getDefaultValue()) },
            { NumberText::formatSignificant (std::nextafter (minimum, -INFINITY), 9), minimum },
            { NumberText::formatSignificant (std::nextafter (maximum, INFINITY), 9), maximum },
        };

        for (const auto& [typed, expected] : cases)
        {
            // From elsewhere first, so that every case is a change.
            fixture.set (parameter.id.toRawUTF8(), ranged->convertFrom0to1 (0.5f));
            // Lets the slider's text box show the halfway value before the typing, so that the
            // typed text differs from what it displays.
            settle();
            typeIntoSlider (*slider, typed);
            // Compared exactly, with no tolerance: a printed bound that had been rounded would
            // read back as a slightly different float and fail here.
            EXPECT_EQ (fixture.get (parameter.id.toRawUTF8()), expected) << parameter.id << " typed \"" << typed << "\"";
        }
    }
}
