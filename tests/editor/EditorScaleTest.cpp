// The editor from 75 % to 200 %: the whole layout scaled alike, the size kept in the
// instance's state (and never in presets), and 100 % exactly the editor as it was unscaled.

#include "editor/AnalyserComponent.h"
#include "editor/EditorScale.h"
#include "editor/EditorStrip.h"
#include "editor/PluginEditor.h"
#include "processor/BitCrusherAudioProcessor.h"
#include "state/StateBlob.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{
    struct OpenEditor
    {
        explicit OpenEditor (float scaleInState = 1.0f)
        {
            fixture.processor->setEditorScale (scaleInState);
            editor.reset (dynamic_cast<PluginEditor*> (fixture.processor->createEditorIfNeeded()));
        }

        ~OpenEditor()
        {
            if (editor != nullptr)
                fixture.processor->editorBeingDeleted (editor.get());
        }

        juce::ComboBox& scaleList() const
        {
            for (auto* child : editor->getChildren())
                if (child->getName() == "Scale List")
                    return dynamic_cast<juce::ComboBox&> (*child);

            throw std::runtime_error ("no Scale List");
        }

        test::ProcessorFixture fixture;
        std::unique_ptr<PluginEditor> editor;
    };

    /** The editor's children, and in the strip below the layout its group, tabs and the
        controls of the page it shows, as laid out in the editor. */
    std::vector<juce::Component*> laidOut (PluginEditor& editor)
    {
        std::vector<juce::Component*> found;

        for (auto* child : editor.getChildren())
        {
            if (dynamic_cast<EditorStrip*> (child) == nullptr)
            {
                found.push_back (child);
                continue;
            }

            for (auto* part : child->getChildren())
            {
                if (dynamic_cast<ConverterPage*> (part) == nullptr && dynamic_cast<FollowerPage*> (part) == nullptr
                    && dynamic_cast<WidthPage*> (part) == nullptr)
                    found.push_back (part);
                else if (part->isVisible())
                    for (auto* control : part->getChildren())
                        if (control->isVisible())
                            found.push_back (control);
            }
        }

        return found;
    }

    // What the user operates, and what shows levels: everything but the groups and labels.
    bool isControlOrDisplay (const juce::Component* c)
    {
        return dynamic_cast<const juce::GroupComponent*> (c) == nullptr && dynamic_cast<const juce::Label*> (c) == nullptr;
    }

    // The meters stand inside their sliders' boxes (beside the drawn track) in the layout
    // itself, so only what the user operates must keep clear of each other.
    bool isDisplay (const juce::Component* c)
    {
        return dynamic_cast<const Meter*> (c) != nullptr || dynamic_cast<const AnalyserComponent*> (c) != nullptr;
    }

    // Where a child shows on screen, in the editor's coordinates, whatever its transform.
    juce::Rectangle<float> shown (const PluginEditor& editor, const juce::Component& child)
    {
        return editor.getLocalArea (&child, child.getLocalBounds().toFloat());
    }

    juce::String nameOf (const juce::Component* c)
    {
        return c->getName().isNotEmpty() ? c->getName() : juce::String (typeid (*c).name());
    }

    juce::MemoryBlock stateWithScaleText (BitCrusherAudioProcessor& processor, const juce::String& text)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        auto xml = StateBlob::toXml (blob.getData(), (int) blob.getSize());
        xml->setAttribute ("editorScale", text);
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    juce::String stateText (BitCrusherAudioProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return StateBlob::toXml (blob.getData(), (int) blob.getSize())->toString();
    }
}

TEST (EditorScale, AtEverySizeEachControlLiesInsideItsGroupAndNoTwoOverlap)
{
    OpenEditor open;
    auto& editor = *open.editor;

    // Each control's group is the one it lies in at 100 %; the header's controls (above the
    // first group) have none, and must stay in the header.
    std::map<juce::Component*, juce::Component*> groupOf;
    std::vector<juce::Component*> controls;
    float headerBottom = (float) editor.getHeight();

    const auto parts = laidOut (editor);
    const auto at100 = [&] (juce::Component* c) { return editor.getLocalArea (c, c->getLocalBounds()); };

    for (auto* child : parts)
        if (dynamic_cast<juce::GroupComponent*> (child) != nullptr)
            headerBottom = juce::jmin (headerBottom, (float) at100 (child).getY());

    for (auto* child : parts)
    {
        if (! isControlOrDisplay (child))
            continue;

        controls.push_back (child);

        for (auto* group : parts)
            if (dynamic_cast<juce::GroupComponent*> (group) != nullptr && at100 (group).contains (at100 (child).getCentre()))
                groupOf[child] = group;
    }

    // Every size in the list.
    struct Size { int width, height; float scale; };
    const Size sizes[] { { 563, 578, 0.75f }, { 750, 770, 1.0f }, { 938, 963, 1.25f }, { 1125, 1155, 1.5f },
                         { 1313, 1348, 1.75f }, { 1500, 1540, 2.0f } };

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        editor.setScale (size.scale);
        ASSERT_EQ (editor.getBounds(), juce::Rectangle<int> (size.width, size.height));

        const auto tolerance = 0.01f;
        const auto header = juce::Rectangle<float> (0.0f, 0.0f, (float) editor.getWidth(), headerBottom * size.scale);

        for (auto* control : controls)
        {
            const auto area = shown (editor, *control);
            EXPECT_TRUE (editor.getLocalBounds().toFloat().contains (area)) << nameOf (control) << " leaves the editor: " << area.toString();

            if (auto it = groupOf.find (control); it != groupOf.end())
            {
                EXPECT_TRUE (shown (editor, *it->second).expanded (tolerance).contains (area))
                    << nameOf (control) << " leaves " << it->second->getName() << ": " << area.toString();
            }
            else if (control->getName().isNotEmpty())
            {
                EXPECT_TRUE (header.expanded (tolerance).contains (area)) << nameOf (control) << " leaves the header: " << area.toString();
            }
        }

        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j)
            {
                if (isDisplay (controls[i]) || isDisplay (controls[j]))
                    continue;

                const auto overlap = shown (editor, *controls[i]).getIntersection (shown (editor, *controls[j]));
                EXPECT_LT (overlap.getWidth() * overlap.getHeight(), tolerance) << nameOf (controls[i]) << " overlaps " << nameOf (controls[j]);
            }
    }
}

TEST (EditorScale, TheEditorIsOnlyEverAtAListedSizeWhichTheStateKeeps)
{
    OpenEditor open;
    auto& editor = *open.editor;
    auto& list = open.scaleList();
    auto& processor = *open.fixture.processor;

    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (750, 770));
    EXPECT_FALSE (editor.isResizable());
    EXPECT_EQ (list.getText(), "100 %");
    EXPECT_EQ (list.getNumItems(), 6);
    EXPECT_EQ (list.getItemText (0), "75 %");
    EXPECT_EQ (list.getItemText (5), "200 %");

    // The list.
    list.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (1125, 1155));
    EXPECT_EQ (processor.getEditorScale(), 1.5f);

    // A host that sets another size anyway: the largest listed size inside it, or the
    // smallest; never one between.
    struct Offer { juce::Rectangle<int> size; juce::Rectangle<int> settled; };
    const Offer offers[] { { { 5000, 5000 }, { 1500, 1540 } }, { { 10, 10 }, { 563, 578 } }, { { 900, 2000 }, { 750, 770 } },
                           { { 2000, 1000 }, { 938, 963 } }, { { 998, 1024 }, { 938, 963 } }, { { 1125, 1155 }, { 1125, 1155 } } };

    for (const auto& offer : offers)
    {
        editor.setSize (offer.size.getWidth(), offer.size.getHeight());
        EXPECT_EQ (editor.getBounds(), offer.settled) << offer.size.toString();
        EXPECT_EQ (list.getText(), EditorScale::toText (editor.getScale())) << offer.size.toString();
        EXPECT_EQ (list.getSelectedItemIndex() >= 0, true) << offer.size.toString();
    }

    list.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (processor.getEditorScale(), 1.25f);

    // Kept in the state: a new instance given it opens its editor at that size, and one kept
    // by an earlier version between two listed sizes opens at the listed one below it.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    test::ProcessorFixture restored;
    restored.processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.processor->getEditorScale(), 1.25f);

    std::unique_ptr<juce::AudioProcessorEditor> reopened (restored.processor->createEditorIfNeeded());
    EXPECT_EQ (reopened->getBounds(), juce::Rectangle<int> (938, 963));

    test::ProcessorFixture older;
    older.processor->setEditorScale (1.33f);
    std::unique_ptr<juce::AudioProcessorEditor> olderEditor (older.processor->createEditorIfNeeded());
    EXPECT_EQ (olderEditor->getBounds(), juce::Rectangle<int> (938, 963));
    older.processor->editorBeingDeleted (olderEditor.get());

    // A size is no change to the sound: the preset's name shows as unchanged.
    const auto presetName = [&]
    {
        for (auto* child : reopened->getChildren())
            if (child->getName() == "Preset Selector")
                for (auto* part : child->getChildren())
                    if (auto* presetList = dynamic_cast<juce::ComboBox*> (part))
                        return presetList->getText();

        return juce::String ("(no preset list)");
    };

    EXPECT_EQ (presetName(), "Default");
    restored.processor->editorBeingDeleted (reopened.get());
}

TEST (EditorScale, OnlyTheStateKeepsTheScaleNeverAPresetOrTheParameterTree)
{
    test::ProcessorFixture f;
    auto& processor = *f.processor;

    // An instance never scaled writes its state as before.
    EXPECT_FALSE (stateText (processor).contains ("editorScale"));

    processor.setEditorScale (1.5f);
    EXPECT_TRUE (stateText (processor).contains ("editorScale=\"150\""));

    // A preset saved now carries no scale, and loading a preset or a program keeps it.
    const auto file = juce::File::createTempFile (".xml");
    ASSERT_TRUE (processor.savePresetFile (file).wasOk());
    EXPECT_FALSE (file.loadFileAsString().contains ("editorScale"));
    processor.setEditorScale (2.0f);
    ASSERT_TRUE (processor.loadPresetFile (file).wasOk());
    EXPECT_EQ (processor.getEditorScale(), 2.0f);
    processor.setCurrentProgram (1);
    EXPECT_EQ (processor.getEditorScale(), 2.0f);
    file.deleteFile();

    // A state's scale: whole percent, limited to 75 to 200; anything else is ignored. The
    // parameters load either way and the scale never enters their tree.
    const struct { const char* text; float expected; } cases[] {
        { "125", 1.25f }, { "50", 0.75f }, { "999", 2.0f }, { " 80 ", 0.8f },
        { "abc", 2.0f }, { "1,5", 2.0f }, { "150.5", 2.0f }, { "-20", 2.0f }, { "", 2.0f }, { "1e9", 2.0f },
    };

    for (const auto& c : cases)
    {
        processor.setEditorScale (2.0f);
        f.set ("bits", 5.0f);
        const auto blob = stateWithScaleText (processor, c.text);
        f.set ("bits", 12.0f);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (processor.getEditorScale(), c.expected) << '"' << c.text << '"';
        EXPECT_EQ (f.get ("bits"), 5.0f) << '"' << c.text << '"';
        EXPECT_FALSE (processor.parameters.copyState().hasProperty ("editorScale")) << '"' << c.text << '"';
    }
}

TEST (EditorScale, AtOneHundredPercentTheEditorIsPixelForPixelTheUnscaledOne)
{
    // The original 750 x 650 layout as it was before the editor could scale, drawn off
    // screen the same way (its size list and help button did not exist, so their places are
    // left out). The strip below it has pages since, and is checked by its own tests.
    const auto reference = juce::ImageFileFormat::loadFrom (juce::File (VOZ_TEST_SOURCE_DIR "/editor/reference/unscaled-editor.png"));
    ASSERT_TRUE (reference.isValid());

    OpenEditor open;
    auto& editor = *open.editor;
    editor.setScale (2.0f);
    editor.setScale (1.0f);
    ASSERT_EQ (editor.getBounds(), reference.getBounds());

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const juce::Rectangle<int> newParts[] { open.scaleList().getBounds(), { 627, 4, 22, 18 }, { 732, 752, 18, 18 } };
    int differing = 0, compared = 0;

    for (int y = 0; y < PluginEditor::layoutHeight; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (std::any_of (std::begin (newParts), std::end (newParts), [&] (auto r) { return r.contains (x, y); }))
                continue;

            ++compared;

            if (image.getPixelAt (x, y).getARGB() != reference.getPixelAt (x, y).getARGB())
            {
                if (differing == 0)
                    ADD_FAILURE() << "first difference at " << x << ", " << y;

                ++differing;
            }
        }

    EXPECT_EQ (differing, 0) << "of " << compared << " pixels";
}

TEST (EditorScale, TheSizeAnEditorOpensAtIsTheLargestThatFitsItsScreen)
{
    // The editor's layout on usable areas of common screens, alone (a plugin's editor) and
    // with a window's title bar, frame and notice around it (the application's).
    const auto layout = PluginEditor::getLayoutBounds();
    const juce::BorderSize<int> window { 60, 4, 4, 4 };
    struct Case { float wanted; juce::Rectangle<int> area; juce::BorderSize<int> around; float expected; };
    const Case cases[] {
        { 1.0f, { 1920, 1080 }, window, 1.0f },   // fits: as wanted
        { 2.0f, { 3840, 2160 }, window, 2.0f },
        { 1.0f, { 1280, 800 }, {}, 1.0f },        // the editor alone fits...
        { 1.0f, { 1280, 800 }, window, 0.75f },   // ...the application's window around it does not
        { 1.0f, { 1366, 768 }, {}, 0.75f },
        { 1.0f, { 1280, 720 }, window, 0.75f },
        { 1.5f, { 1366, 768 }, {}, 0.75f },       // a kept size too large: the largest listed below it
        { 2.0f, { 1600, 1100 }, window, 1.25f },
        { 1.3f, { 1920, 1080 }, window, 1.25f },  // a size kept by an earlier version: the listed one below
        { 1.3f, { 1920, 1000 }, window, 1.0f },
        { 1.0f, { 400, 300 }, {}, 0.75f },        // nothing fits: the smallest listed
    };

    for (const auto& c : cases)
        EXPECT_EQ (EditorScale::largestThatFits (c.wanted, layout, c.area, c.around), c.expected)
            << c.wanted << " on " << c.area.toString() << " with " << c.around.getTopAndBottom() << " px around";
}

TEST (EditorScale, SizesLargerThanTheScreenAreGreyedAndTheLargestThatFitsIsOffered)
{
    OpenEditor open;
    auto& list = open.scaleList();
    const auto enabled = [&]
    {
        juce::String percent;

        for (int i = 0; i < list.getNumItems(); ++i)
            if (list.isItemEnabled (list.getItemId (i)))
                percent << list.getItemText (i).upToFirstOccurrenceOf (" ", false, false) << " ";

        return percent.trim();
    };

    const struct { juce::Rectangle<int> area; const char* offered; } screens[] {
        { { 2560, 1440 }, "75 100 125 150 175" }, { { 3840, 2160 }, "75 100 125 150 175 200" },
        { { 1920, 1050 }, "75 100 125" },         { { 1366, 740 }, "75" },
        { { 400, 300 }, "75" },
    };

    for (const auto& screen : screens)
    {
        open.editor->offerScalesThatFit (screen.area);
        EXPECT_EQ (enabled(), screen.offered) << screen.area.toString();
    }
}

TEST (EditorScale, ASizeShrunkToFitTheScreenLeavesTheKeptSizeUntilTheUserPicksOne)
{
    // The editor shrunk to fit its screen (as on opening, with a kept size the screen is too
    // small for): the state keeps the size it had, until the user picks one.
    OpenEditor open (1.5f);
    open.editor->setScale (0.75f, false);
    EXPECT_EQ (open.editor->getScale(), 0.75f);
    EXPECT_EQ (stateText (*open.fixture.processor).fromFirstOccurrenceOf ("editorScale=\"", false, false).upToFirstOccurrenceOf ("\"", false, false), "150");

    open.scaleList().setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (open.fixture.processor->getEditorScale(), 1.25f);
}
