/*
 * Exercises a real processor's preset saving and loading, then its undo history as driven from the
 * editor. Each test gets its own processor and its own temporary folder, which is deleted
 * afterwards. The file tests compare parameter values and undo state before and after a call, for
 * good files and bad ones. The gesture test works the editor's controls directly, then runs the
 * message loop so that the parameter tree catches up before undo and redo are pressed.
 */
#include "editor/PluginEditor.h"
#include "state/PresetFiles.h"
#include "support/MessageLoop.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

namespace
{
    struct PresetFixture : testing::Test
    {
        void SetUp() override
        {
            // This only picks a name that is not taken; the folder exists after createDirectory().
            // If that fails, the fatal assertion makes GoogleTest skip the test body.
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vozarezoza-presets", "");
            ASSERT_TRUE (folder.createDirectory().wasOk());
        }

        void TearDown() override { folder.deleteRecursively(); }

        // Reads the ranged parameters in real units, in the processor's own order, so two results
        // can be compared position by position. Parameters of other types are left out.
        std::vector<float> values() const
        {
            std::vector<float> result;
            for (auto* p : fixture.processor->getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                    result.push_back (ranged->convertFrom0to1 (ranged->getValue()));
            return result;
        }

        test::ProcessorFixture fixture;
        juce::File folder;
    };

}

TEST_F (PresetFixture, SaveThenLoadRestoresEveryValue)
{
    for (auto* p : fixture.processor->getParameters())
        p->setValueNotifyingHost (0.61f);

    // Read back rather than computed from 0.61, because a range with steps snaps the value to a
    // legal one.
    const auto saved = values();
    const auto file = folder.getChildFile ("mine.xml");
    ASSERT_TRUE (fixture.processor->savePresetFile (file));
    EXPECT_EQ (fixture.processor->presetFolder, folder);

    const auto blob = fixture.processor->getPresetState();
    EXPECT_EQ (file.getSize(), (juce::int64) blob.getSize());

    // Saving twice to one name leaves one blob.
    ASSERT_TRUE (fixture.processor->savePresetFile (file));
    EXPECT_EQ (file.getSize(), (juce::int64) blob.getSize());

    // Moves the values away from the saved ones, so that the load has something to restore.
    for (auto* p : fixture.processor->getParameters())
        p->setValueNotifyingHost (p->getDefaultValue());

    // Setting the value through the tree records an undo step at once. Without one, the later
    // check that loading empties the history would prove nothing.
    fixture.processor->parameters.getParameterAsValue ("bits").setValue (3.0f);
    ASSERT_TRUE (fixture.processor->undoManager.canUndo());

    // Cleared so that the check after the load shows that loading sets the folder too, not just
    // saving.
    fixture.processor->presetFolder = juce::File();
    fixture.processor->loadPresetFile (file);
    EXPECT_EQ (values(), saved);
    EXPECT_FALSE (fixture.processor->undoManager.canUndo());
    EXPECT_EQ (fixture.processor->presetFolder, folder);

    fixture.processor->loadPresetFile (file);
    EXPECT_EQ (values(), saved);
}

TEST_F (PresetFixture, GarbageFilesChangeNothing)
{
    // The same state as readable XML text, not the blob that savePresetFile writes: it must be
    // refused despite its valid content.
    folder.getChildFile ("plain.xml").replaceWithText (fixture.processor->parameters.copyState().toXmlString());
    folder.getChildFile ("empty.xml").create();
    juce::MemoryBlock noise (500);
    juce::Random (3).fillBitsRandomly (noise.getData(), noise.getSize());
    folder.getChildFile ("noise.xml").replaceWithData (noise.getData(), noise.getSize());

    // Gives the processor an edited value and an undo step, so a bad file that reset either would
    // show.
    fixture.processor->parameters.getParameterAsValue ("Rate").setValue (12.0f);
    const auto before = values();

    for (const auto* name : { "plain.xml", "empty.xml", "noise.xml", "missing.xml" })
    {
        fixture.processor->loadPresetFile (folder.getChildFile (name));
        EXPECT_EQ (values(), before) << name;
        EXPECT_TRUE (fixture.processor->undoManager.canUndo()) << name;
        // The folder's name is new to this test, so the first refused load must have stored it;
        // the later ones show that it stays.
        EXPECT_EQ (fixture.processor->presetFolder, folder) << name;
    }
}

TEST_F (PresetFixture, AFailedSaveKeepsTheOldFile)
{
    const auto file = folder.getChildFile ("keep.xml");
    ASSERT_TRUE (fixture.processor->savePresetFile (file));
    juce::MemoryBlock original;
    file.loadFileAsData (original);

    // A target inside a "folder" that is really a file cannot be written.
    const auto notAFolder = folder.getChildFile ("afile");
    notAFolder.replaceWithText ("x");
    EXPECT_FALSE (fixture.processor->savePresetFile (notAFolder.getChildFile ("p.xml")));
    // The target's parent is remembered even though the save failed and that parent is a file.
    EXPECT_EQ (fixture.processor->presetFolder, notAFolder);

    // A target that is a folder cannot be replaced: nothing in it is touched either.
    const auto folderTarget = folder.getChildFile ("dir.xml");
    folderTarget.createDirectory();
    folderTarget.getChildFile ("inside").replaceWithText ("y");
    // Makes the current state differ from the one in keep.xml, so a stray write there would change
    // its bytes.
    fixture.set ("bits", 2.0f);
    EXPECT_FALSE (fixture.processor->savePresetFile (folderTarget));
    EXPECT_EQ (folderTarget.getChildFile ("inside").loadFileAsString(), "y");

    juce::MemoryBlock after;
    file.loadFileAsData (after);
    EXPECT_EQ (after, original);
    // The two are keep.xml and afile. The search skips folders and does not descend, so a leftover
    // temporary file would raise the count.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 2);
}

TEST_F (PresetFixture, EachGestureUndoesAndRedoesAsOneStep)
{
    // The caller owns the editor. As a local it is destroyed before the fixture's processor, which
    // must outlive it.
    std::unique_ptr<juce::AudioProcessorEditor> editor (fixture.processor->createEditorIfNeeded());
    auto find = [&] (const char* name) { for (auto* c : editor->getChildren()) if (c->getName() == name) return c; return (juce::Component*) nullptr; };
    auto& knob = dynamic_cast<juce::Slider&> (*find ("Quality slider"));
    auto& toggle = dynamic_cast<juce::ToggleButton&> (*find ("Filter Toggle"));
    auto& list = dynamic_cast<juce::ComboBox&> (*find ("wf2 List"));
    auto& undo = dynamic_cast<juce::Button&> (*find ("undo button"));
    auto& redo = dynamic_cast<juce::Button&> (*find ("redo button"));
    ASSERT_FLOAT_EQ (fixture.get ("bits"), 24.0f);

    // A drag: one gesture through several values.
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> start (50.0f, 40.0f);
    auto mouse = [&] (juce::Point<float> position, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f,
                                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                                 &knob, &knob, now, start, now, 1, dragged);
    };

    knob.mouseDown (mouse (start, false));
    // Moves down 12 pixels a step, from y = 40 to y = 100. The release comes at the same point, so
    // it adds no movement.
    for (int step = 1; step <= 5; ++step)
        knob.mouseDrag (mouse (start + juce::Point<float> (0.0f, 12.0f * (float) step), true));
    knob.mouseUp (mouse (start + juce::Point<float> (0.0f, 60.0f), true));

    const auto dragged = fixture.get ("bits");
    ASSERT_LT (dragged, 23.0f);

    // A click on a switch, then a choice in a list, both right after the drag: a quick user
    // makes all three inside one period of the parameter tree's timer.
    toggle.setToggleState (true, juce::sendNotificationSync);
    // Synchronous notifications run the listeners before returning, so no timer callback can come
    // between the gestures. Item id 4 corresponds to parameter value 3, as ids start at 1.
    list.setSelectedId (4, juce::sendNotificationSync);
    ASSERT_FLOAT_EQ (fixture.get ("filter_active"), 1.0f);
    ASSERT_FLOAT_EQ (fixture.get ("waveform2"), 3.0f);

    // However late the timer comes, the three must be three steps.
    auto inTree = [&] (const char* id) { return (float) fixture.processor->parameters.state.getChildWithProperty ("id", id).getProperty ("value"); };
    ASSERT_TRUE (test::dispatchUntil ([&] { return inTree ("bits") == dragged && inTree ("filter_active") == 1.0f && inTree ("waveform2") == 3.0f; }));

    struct ClickCount : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    } clicks;
    undo.addListener (&clicks);
    redo.addListener (&clicks);

    auto press = [&] (juce::Button& button)
    {
        const auto before = clicks.clicks;
        // triggerClick() only posts a message, so the click happens while the loop runs. A failed
        // assertion here leaves the lambda, not the test.
        button.triggerClick();
        ASSERT_TRUE (test::dispatchUntil ([&] { return clicks.clicks > before; })) << button.getName().toStdString();
    };

    // Undo runs backwards through the gestures: list, switch, drag. The third press takes bits
    // from the dragged value straight to 24, not through the five moves.
    press (undo);
    EXPECT_FLOAT_EQ (fixture.get ("waveform2"), 0.0f);
    EXPECT_FLOAT_EQ (fixture.get ("filter_active"), 1.0f);
    press (undo);
    EXPECT_FLOAT_EQ (fixture.get ("filter_active"), 0.0f);
    EXPECT_FLOAT_EQ (fixture.get ("bits"), dragged);
    press (undo);
    EXPECT_FLOAT_EQ (fixture.get ("bits"), 24.0f);
    EXPECT_DOUBLE_EQ (knob.getValue(), 24.0);

    press (redo);
    EXPECT_FLOAT_EQ (fixture.get ("bits"), dragged);
    EXPECT_FLOAT_EQ (fixture.get ("filter_active"), 0.0f);
    press (redo);
    EXPECT_FLOAT_EQ (fixture.get ("filter_active"), 1.0f);
    EXPECT_TRUE (toggle.getToggleState());
    press (redo);
    EXPECT_FLOAT_EQ (fixture.get ("waveform2"), 3.0f);
    EXPECT_EQ (list.getSelectedId(), 4);

    // The counter is destroyed before the editor, so the buttons must not keep a pointer to it.
    undo.removeListener (&clicks);
    redo.removeListener (&clicks);
}
