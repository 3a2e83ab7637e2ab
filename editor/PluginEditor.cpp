/*
 * Builds the plugin's panel from fixed layout coordinates, binds its controls to the parameters
 * and shows the whole at one of a list of scales. The constructor creates the controls first, then
 * attaches them, gives them looks, tooltips, titles and a tab order, and sets the size last,
 * because sizing runs resized(), which walks the finished children. From then on setScale() and
 * resized() work as a pair: one picks the scale and the size, the other applies it to the children
 * and stores it. Painting also updates which controls are usable, from the state of the switches.
 * Preset and manual actions go through a replaceable dialogs object and finder, which report
 * failures to the user.
 */
#include "editor/PluginEditor.h"

#include "editor/AnalyserComponent.h"
#include "editor/BackgroundArtwork.h"
#include "editor/EditorControls.h"
#include "editor/EditorScale.h"
#include "editor/EditorStrip.h"
#include "editor/ManualLocation.h"
#include "editor/NativePresetDialogs.h"
#include "state/PresetFiles.h"
#include "editor/ValueTextParser.h"
#include "processor/BitCrusherAudioProcessor.h"
#include "parameters/ChoiceTexts.h"
#include "parameters/ParameterDescriptions.h"
#include "parameters/ParameterIDs.h"
#include "text/NumberText.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>

namespace
{
    constexpr auto orange = EditorControls::orange;
    constexpr auto grey = EditorControls::grey;
    constexpr auto darkGrey = EditorControls::darkGrey;
    constexpr auto nearBlack = EditorControls::nearBlack;
    constexpr auto black = EditorControls::black;
    constexpr auto inactiveThumb = EditorControls::inactiveThumb;

    constexpr auto rotary = EditorControls::rotary;
    constexpr auto vertical = juce::Slider::LinearVertical;
    using SliderColours = EditorControls::SliderColours;
}

//==============================================================================
PluginEditor::PluginEditor (BitCrusherAudioProcessor& owner, juce::AudioProcessorValueTreeState& state)
    : juce::AudioProcessorEditor (owner),
      audioProcessor (owner),
      valueTreeState (state),
      analyser (owner.analyser)
{
    using J = juce::Justification;
    using R = juce::Rectangle<int>;

    // The processor's analyser lies behind everything else; it outlives this editor.
    addAndMakeVisible (analyser);

    // Bounds here and below are in layout units, those of the 750 x 770 panel at 100 %. They stay
    // the same at other sizes, since resized() scales the children with a transform.
    controls.addGroup ("Preset Group", "Preset", { 595, 85, 140, 130 }, true);
    controls.addGroup ("Crush Group", "Crush", { 390, 220, 345, 195 }, true);
    controls.addGroup ("Filter Group", "Filter", { 165, 220, 215, 195 }, false);
    controls.addLabel ("Filter Frequency Label", "Frequency\n", 14.0f, J::centred, { 170, 385, 100, 20 });
    controls.addLabel ("Filter Label Quality", "Quality", 14.0f, J::centred, { 275, 385, 100, 20 });
    controls.addGroup ("Dry Wet Group", "Dry/Wet", { 15, 310, 140, 105 }, false);
    controls.addGroup ("Analyzer Group", "Analyzer", { 165, 85, 420, 130 }, false);
    controls.addGroup ("GainGroup", "Gain", { 15, 85, 140, 220 }, false);
    controls.addGroup ("LFOfilter Group", "LFO -> Filter", { 15, 420, 230, 200 }, true);
    // The controls object owns what it creates; the members filled here are plain pointers into it
    // and are not deleted by the editor.
    gainIn = &controls.addSlider ("Gain IN", vertical, 90, { 25, 100, 40, 175 }, SliderColours::full);
    gainInMeter = &controls.addMeter ("Gain IN meter", { 60, 110, 15, 140 });
    rateSlider = &controls.addSlider ("Rate Slider", rotary, 80, { 435, 250, 105, 115 }, SliderColours::knob);
    qualitySlider = &controls.addSlider ("Quality slider", rotary, 80, { 585, 250, 105, 115 }, SliderColours::knob);
    gainOut = &controls.addSlider ("Gain OUT", vertical, 90, { 90, 100, 40, 175 }, SliderColours::full);
    gainOutMeter = &controls.addMeter ("Gain Out Meter", { 125, 110, 15, 140 });
    dryWet = &controls.addSlider ("Dry Wet", rotary, 80, { 53, 328, 65, 75 }, SliderColours::full);
    controls.addLabel ("Rate Label", "RATE\n", 14.0f, J::centred, { 465, 370, 45, 20 });
    controls.addLabel ("Quality Label", "QUALITY (bit)", 14.0f, J::centred, { 595, 370, 95, 20 });
    controls.addLabel ("Gain In Label", "GAIN IN", 12.0f, J::centred, { 10, 280, 70, 15 });
    controls.addLabel ("Gain Out Lable", "GAIN OUT", 12.0f, J::centred, { 75, 280, 70, 15 });
    filterList = &controls.addList ("Filter List", ChoiceTexts::filterTypesInEditor, { 185, 275, 175, 20 });
    filterToggle = &controls.addToggle ("Filter Toggle", "Active", { 180, 240, 60, 22 });
    prePost = &controls.addSlider ("Pre Post", juce::Slider::LinearHorizontal, 0, { 283, 240, 60, 25 }, SliderColours::toggle);
    controls.addLabel ("Pre Label", "PRE", 12.0f, J::centredLeft, { 260, 245, 30, 17 });
    controls.addLabel ("Post Label", "POST", 12.0f, J::centredLeft, { 335, 245, 38, 17 });
    filterQuality = &controls.addSlider ("Filter Quality", rotary, 80, { 285, 300, 75, 85 }, SliderColours::full);
    filterFrequency = &controls.addSlider ("Filter Frequency", rotary, 80, { 185, 300, 75, 85 }, SliderColours::full);
    // An LFO's box: its frequency and amount knobs, waveform, sync switch and note value,
    // placed from the box's left edge (the first box's amount label is wider, on the same
    // centre).
    auto addLfoControls = [&] (int left, int amountLabelWidth, const char* frequencyName, const char* amountName,
                               const char* waveformName, const char* syncName, const char* noteValueName,
                               juce::Slider*& frequency, juce::Slider*& amount, juce::ComboBox*& waveform,
                               juce::ToggleButton*& sync, juce::ComboBox*& noteValue)
    {
        // With left at 15, 260 and 505 this knob starts at 45, 290 and 535. The boxes are 230 wide
        // and 245 apart, which leaves gaps of 15.
        frequency = &controls.addSlider (frequencyName, rotary, 80, { left + 30, 440, 75, 85 }, SliderColours::full);
        // The text behind toRawUTF8() belongs to a temporary String that lives until the end of
        // this statement, so the pointer must not be kept beyond the call.
        controls.addLabel ((juce::String (frequencyName) + " Label").toRawUTF8(), "Frequency\n", 14.0f, J::centred, { left + 20, 525, 100, 20 });
        amount = &controls.addSlider (amountName, rotary, 80, { left + 125, 440, 75, 85 }, SliderColours::full);
        // For the first box the centre is 180 and the 100 wide label spans 130 to 230; for the
        // second it is 425 and the 80 wide label spans 385 to 465.
        controls.addLabel ((juce::String (amountName) + " Label").toRawUTF8(), "Amount", 14.0f, J::centred,
                           R (amountLabelWidth, 20).withCentre ({ left + 165, 535 }));
        waveform = &controls.addList (waveformName, ChoiceTexts::waveforms, { left + 35, 555, 155, 20 });
        sync = &controls.addToggle (syncName, "SYNC", { left + 33, 585, 60, 22 });
        noteValue = &controls.addList (noteValueName, ChoiceTexts::noteValuesInEditor, { left + 115, 585, 75, 20 });
    };
    // The pointers are passed by reference, so this call fills the members of the first box. They
    // stay null until then.
    addLfoControls (15, 100, "lfoFreqFilter", "lfoAmtFilter", "wf1 List", "lfo Toggle1", "sync List",
                    lfoFreqFilter, lfoAmtFilter, filterWaveformList, lfoToggle1, syncList);
    controls.addGroup ("LFOrate Group", "LFO -> RATE", { 260, 420, 230, 200 }, true);
    addLfoControls (260, 80, "lfoRateFreq", "lfoRateAmt", "wf2 List", "lfo Toggle2", "sync List2",
                    lfoRateFreq, lfoRateAmt, rateWaveformList, lfoToggle2, syncList2);
    controls.addGroup ("LFOquality Group", "LFO -> QUALITY", { 505, 420, 230, 200 }, true);
    addLfoControls (505, 80, "lfoQFreq", "lfoQAmt", "wf3 List", "lfo Toggle3", "sync List3",
                    lfoQFreq, lfoQAmt, bitWaveformList, lfoToggle3, syncList3);
    loadButton = &controls.addTextButton ("LOAD button", "Load", { 610, 120, 50, 25 });
    saveButton = &controls.addTextButton ("save button", "Save", { 670, 120, 50, 25 });
    undoButton = &controls.addTextButton ("undo button", "Undo", { 610, 165, 50, 25 });
    redoButton = &controls.addTextButton ("redo button", "Redo", { 670, 165, 50, 25 });
    controls.addLabel ("new label", "vozareZOZA " VOZ_VERSION, 12.0f, J::centred, R { 15, 625, 720, 20 }, false);

    // The strip below the original layout, in its style: the converter's and the follower's pages.
    strip = &controls.addChild (std::make_unique<EditorStrip> (owner, state));
    strip->setName ("Strip");
    // Starts 2 units below the 650 high original layout, inside the 120 units that
    // getLayoutBounds() adds for the strip.
    strip->setBounds (15, 652, EditorStrip::width, EditorStrip::height);

    // In the free space of the header, beside the name.
    presetSelector = &controls.addChild (std::make_unique<PresetSelector> (owner));
    presetSelector->setBounds (410, 22, 142, 48);
    presetSelector->setListColours (juce::Colour (grey), juce::Colour (nearBlack));
    // Looks up presetDialogs when a problem occurs, not now, so dialogs put in later by
    // setPresetDialogs() are used here as well.
    presetSelector->onProblem = [this] (const juce::String& title, const juce::String& message) { presetDialogs->showProblem (title, message); };

    // Above the lines at the top right: the editor's size.
    juce::StringArray scaleTexts;

    // The texts are added in the order of choicesInPercent. The list's handler, resized() and
    // offerScalesThatFit() all turn a position in one into a position in the other, so the two
    // must stay in step.
    for (const auto percent : EditorScale::choicesInPercent)
        scaleTexts.add (EditorScale::toText ((float) percent / 100.0f));

    helpButton = &controls.addTextButton ("Help button", "?", { 627, 4, 22, 18 });
    helpButton->setColour (juce::TextButton::buttonColourId, juce::Colour (nearBlack));
    helpButton->setColour (juce::TextButton::textColourOffId, juce::Colour (grey));
    scaleList = &controls.addList ("Scale List", scaleTexts, { 655, 4, 80, 18 });
    // Runs when the user picks a size. resized() updates the list without a notification, so it
    // does not lead back here.
    scaleList->onChange = [this]
    {
        // The index is -1 while the list shows a text that is not one of its items, as resized()
        // may set; nothing is to be done then.
        if (const auto index = scaleList->getSelectedItemIndex(); index >= 0)
            setScale ((float) EditorScale::choicesInPercent[(size_t) index] / 100.0f);
    };

    // The image cache shares the decoded picture, so another editor opened while it is cached need
    // not decode it again.
    backgroundImage = juce::ImageCache::getFromMemory (BinaryData::background_png, BinaryData::background_pngSize);

    gainInMeter->setSource (audioProcessor.inputLevel);
    gainOutMeter->setSource (audioProcessor.outputLevel);

    namespace ID = ParameterIDs;
    // Attaching comes after all controls exist, because the pointers are dereferenced here.
    controls.attach (ID::gainIn, *gainIn);
    controls.attach (ID::gainOut, *gainOut);
    controls.attach (ID::rate, *rateSlider);
    // The names cross over: the knob called qualitySlider sets the bits parameter, while the
    // parameter called quality belongs to the filter's knob, filterQuality.
    controls.attach (ID::bits, *qualitySlider);
    controls.attach (ID::dryWet, *dryWet);
    controls.attach (ID::quality, *filterQuality);
    controls.attach (ID::frequency, *filterFrequency);
    controls.attach (ID::prePost, *prePost);
    controls.attach (ID::filterActive, *filterToggle);
    controls.attach (ID::filterType, *filterList);
    // The numbers in these parameter IDs run against the order of the boxes: 3 is the first box
    // (filter), 2 the second (rate) and 1 the third (quality). The sync parameters are named by
    // their target instead. A mix-up here would compile and bind a knob to another LFO.
    controls.attach (ID::rate3, *lfoFreqFilter);
    controls.attach (ID::amount3, *lfoAmtFilter);
    controls.attach (ID::waveform3, *filterWaveformList);
    controls.attach (ID::syncFilter, *lfoToggle1);
    controls.attach (ID::syncFilterFreqSpeed, *syncList);
    controls.attach (ID::rate2, *lfoRateFreq);
    controls.attach (ID::amount2, *lfoRateAmt);
    controls.attach (ID::waveform2, *rateWaveformList);
    controls.attach (ID::syncRate, *lfoToggle2);
    controls.attach (ID::syncRateSpeed, *syncList2);
    controls.attach (ID::rate1, *lfoQFreq);
    controls.attach (ID::amount1, *lfoQAmt);
    controls.attach (ID::waveform1, *bitWaveformList);
    controls.attach (ID::syncBit, *lfoToggle3);
    controls.attach (ID::syncBitSpeed, *syncList3);

    // One entry for each of the eleven looks in LookIndex. A look added to the enum needs an entry
    // here to get a tick count of its own.
    const std::pair<LookIndex, int> tickCounts[] {
        { editorLook, 10 }, { qualityKnob, 24 }, { filterQualityKnob, 10 }, { filterFrequencyKnob, 41 },
        { dryWetKnob, 11 }, { lfoFreqFilterKnob, 20 }, { lfoAmtFilterKnob, 40 }, { lfoRateFreqKnob, 20 },
        { lfoRateAmtKnob, 40 }, { lfoQFreqKnob, 20 }, { lfoQAmtKnob, 40 },
    };

    for (const auto& [look, ticks] : tickCounts)
        looks[(size_t) look].setNumTicks (ticks);

    // A child without a look of its own uses its parent's, so this one serves the controls not
    // given one below. The knobs below need separate looks because tick counts, and the active
    // state set by showKnobActive(), belong to a look and not to a slider.
    setLookAndFeel (&looks[editorLook]);
    qualitySlider->setLookAndFeel (&looks[qualityKnob]);
    filterQuality->setLookAndFeel (&looks[filterQualityKnob]);
    filterFrequency->setLookAndFeel (&looks[filterFrequencyKnob]);
    dryWet->setLookAndFeel (&looks[dryWetKnob]);
    lfoFreqFilter->setLookAndFeel (&looks[lfoFreqFilterKnob]);
    lfoAmtFilter->setLookAndFeel (&looks[lfoAmtFilterKnob]);
    lfoRateFreq->setLookAndFeel (&looks[lfoRateFreqKnob]);
    lfoRateAmt->setLookAndFeel (&looks[lfoRateAmtKnob]);
    lfoQFreq->setLookAndFeel (&looks[lfoQFreqKnob]);
    lfoQAmt->setLookAndFeel (&looks[lfoQAmtKnob]);

    // Sets the colours that do not change while the editor is open.
    for (auto* list : { filterList, filterWaveformList, syncList, rateWaveformList, syncList2, bitWaveformList, syncList3,
                        scaleList })
        for (const auto id : { juce::ComboBox::textColourId, juce::ComboBox::arrowColourId, juce::ComboBox::outlineColourId })
            list->setColour (id, juce::Colour (grey));

    // The filter type list and the three note value lists are left out: their backgrounds depend
    // on the switches and are set by updateDependentStates().
    for (auto* list : { filterWaveformList, rateWaveformList, bitWaveformList, scaleList })
        list->setColour (juce::ComboBox::backgroundColourId, juce::Colour (nearBlack));

    // Order matters: setAccessibleTitles() copies the tooltips into the descriptions, so they must
    // be set first.
    setTooltips();
    setAccessibleTitles();
    // Takes raw pointers to the controls, so it is made once they all exist and is reset first in
    // the destructor.
    keyboard = std::make_unique<KeyboardNavigation> (*this, controlsInTabOrder());
    // Lets the editor itself hold the focus, which parentHierarchyChanged() asks for and
    // keyPressed() relies on.
    setWantsKeyboardFocus (true);

    // Only ever at a listed size, chosen in the list: the editor says it cannot be resized,
    // so a host's window has exactly its size and follows when the list changes it.
    const auto openingScale = audioProcessor.getEditorScale();
    // The kept scale is read before this line because resized() stores the current scale: a resize
    // ahead of the read would overwrite the kept one with the initial 1.
    setResizable (false, false);
    // Brings clicks on the list to mouseDown() of this editor. With false, clicks on the list's
    // own children are not included.
    scaleList->addMouseListener (this, false);

    // Last, since it gives the editor its first size and so runs resized(), which needs the
    // children and the list in place. It counts as the user's choice, so the scale is written back
    // as the listed value actually used.
    setScale (openingScale);
}

// Does what the order of the members cannot. The rest follows from their declarations: members are
// destroyed in reverse, so the controls go before the looks they draw with. Moving those
// declarations would break this.
PluginEditor::~PluginEditor()
{
    // It holds pointers to the controls, which go below.
    keyboard.reset();
    audioProcessor.editorClosing();
    // The looks are members and are destroyed before the component base class, which must not be
    // left pointing at one of them.
    setLookAndFeel (nullptr);

    // The analyser belongs to the processor, so it is detached here and not deleted.
    removeChildComponent (&analyser);
}

//==============================================================================
//==============================================================================
void PluginEditor::paint (juce::Graphics& g)
{
    // Filled before the transform is added, so it covers the real area of the component, including
    // a pixel at the edge that rounding of the scaled size may leave uncovered.
    g.fillAll (juce::Colour (0xff323e44));
    // drawImage() takes its opacity from the current colour, so this line matters to the picture
    // too.
    g.setColour (juce::Colour (black));
    // From here on paint() draws in layout units. The children are not affected; they have
    // transforms of their own.
    g.addTransform (juce::AffineTransform::scale (scale));

    // Skips the artwork when the area being repainted lies wholly in the strip. The test is in
    // layout units, like the drawing.
    if (g.clipRegionIntersects ({ 0, 0, layoutWidth, layoutHeight }))
    {
        // The picture is made for 100 %; any other size gets the same artwork as vectors.
        if (scale != EditorScale::standard)
            BackgroundArtwork::paint (g, { (float) layoutWidth, (float) layoutHeight });
        else if (backgroundImage.isValid())
            g.drawImage (backgroundImage, 0, 0, layoutWidth, layoutHeight, 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
    }

    // The strip below carries on the picture's diagonal gradient where its bottom row ends,
    // from its left-hand grey to its right-hand one.
    const juce::Rectangle<int> stripArea { 0, layoutHeight, layoutWidth, converterStripHeight };

    if (g.clipRegionIntersects (stripArea))
    {
        // Runs diagonally from the strip's top left, 0, 650, to its bottom right, 750, 770.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff282828), 0.0f, (float) layoutHeight,
                                                 juce::Colour (0xff1a1a1a), (float) layoutWidth, (float) stripArea.getBottom(), false));
        g.fillRect (stripArea);
    }

    // A click on a switch gets here as well: repainting a child that is not opaque first paints
    // the parent beneath it.
    updateDependentStates();
}

void PluginEditor::paintOverChildren (juce::Graphics& g)
{
    // Called after the children have been painted, so the ring lies on top of them. The scale is
    // handed over because no transform has been added to this Graphics.
    keyboard->paintFocusRing (g, juce::Colour (orange), scale);
}

// Runs after every change of size, whether it came from setScale() or from a host. If the size
// matches the scale it is just applied; if not, a listed scale is chosen to suit the size first.
void PluginEditor::resized()
{
    analyser.setBounds (180, 100, 390, 98);

    // A size from elsewhere (a host that sets one anyway): the largest listed one inside it.
    if (sizeAt (scale) != getLocalBounds())
    {
        // setScale() sets the scale before the size, so its own changes do not come through here.
        scale = EditorScale::listedWithin (getLayoutBounds(), getWidth(), getHeight());
        // A size imposed from outside is treated like a choice of the user, so its scale is stored
        // below.
        scaleIsUsersChoice = true;

        // setSize() calls resized() again, this time with a size that matches the scale, and that
        // inner call does the rest. Returning avoids doing it twice.
        if (const auto listed = sizeAt (scale); listed != getLocalBounds())
        {
            setSize (listed.getWidth(), listed.getHeight());
            return;
        }
    }

    // The children keep their layout bounds; a transform shows them at the scale, so text
    // and drawing stay vectors at every size, and at 100 % nothing is transformed at all.
    const auto transform = scale == EditorScale::standard ? juce::AffineTransform() : juce::AffineTransform::scale (scale);

    // resizableCorner is the framework's own drag handle, which is null while the editor has none;
    // then all children get the transform.
    for (auto* child : getChildren())
        if (child != resizableCorner.get())
            child->setTransform (transform);

    // A scale made to fit a small screen is left out, so the user's own choice is still there when
    // the editor next opens on a larger one.
    if (scaleIsUsersChoice)
        audioProcessor.setEditorScale (scale);

    // Null until the constructor has created the list, so a resize before that is harmless to this
    // part.
    if (scaleList != nullptr)
    {
        // Rounded, because a scale such as 1.1 has no exact float value and times 100 need not
        // give a whole number to look up.
        const auto percent = juce::roundToInt (scale * 100.0f);
        const auto listed = std::find (EditorScale::choicesInPercent.begin(), EditorScale::choicesInPercent.end(), percent);

        // Without dontSendNotification the list would call setScale() from inside resized(), and
        // mark a fitted scale as the user's choice.
        if (listed != EditorScale::choicesInPercent.end())
            scaleList->setSelectedItemIndex ((int) (listed - EditorScale::choicesInPercent.begin()), juce::dontSendNotification);
        else
            scaleList->setText (EditorScale::toText (scale), juce::dontSendNotification);
    }
}

// The finder must not be empty: openManual() calls it without a check, and an empty std::function
// throws.
void PluginEditor::setManualFinder (std::function<juce::File()> finder)
{
    findManual = std::move (finder);
}

void PluginEditor::openManual()
{
    // Asked anew on each press, so the answer is not tied to what was found when the editor
    // opened.
    const auto manual = findManual();

    if (manual.existsAsFile() && juce::URL (manual).launchInDefaultBrowser())
        return;

    // Reached in two cases, told apart by whether the file exists: it is there but the browser did
    // not start, or there is no such file, which includes an empty juce::File from the finder.
    presetDialogs->showProblem (juce::translate ("Manual"),
                                manual.existsAsFile()
                                    ? juce::translate ("The manual could not be opened in a web browser: ") + manual.getFullPathName()
                                    : juce::translate ("No manual is installed. It comes with the packages and the Windows installer."));
}

// Brings the request into range, then down to a listed scale, and lets resized() do the visible
// work.
void PluginEditor::setScale (float newScale, bool isUsersChoice)
{
    // The flag and the scale are set before the size, because setSize() runs resized() at once.
    // That call stores the scale or not by this flag, and would take a size that does not match
    // the scale for one imposed by a host.
    scaleIsUsersChoice = isUsersChoice;
    scale = EditorScale::listedAtOrBelow (EditorScale::limited (newScale));
    const auto size = sizeAt (scale);

    // setSize() with an unchanged size does not call resized(), so it is called directly to store
    // the scale and update the list.
    if (size == getLocalBounds())
        resized();
    else
        setSize (size.getWidth(), size.getHeight());
}

// At a scale of 2 the 750 x 770 layout gives 1500 x 1540. The result is compared with
// getLocalBounds(), so it has to start at 0, 0.
juce::Rectangle<int> PluginEditor::sizeAt (float s)
{
    return EditorScale::sizeOf (getLayoutBounds(), s);
}

float PluginEditor::getScale() const noexcept
{
    return scale;
}

juce::Rectangle<int> PluginEditor::getLayoutBounds()
{
    return { layoutWidth, layoutHeight + converterStripHeight };
}

void PluginEditor::comboBoxChanged (juce::ComboBox*)
{
}

// Tells the buttons apart by pointer and ignores those not listed. Undo and redo need a parameter
// tree that was built with an undo manager, as the pointer is not checked.
void PluginEditor::buttonClicked (juce::Button* button)
{
    if (button == loadButton)
        loadPreset();
    else if (button == saveButton)
        savePreset();
    else if (button == undoButton)
        valueTreeState.undoManager->undo();
    else if (button == redoButton)
        valueTreeState.undoManager->redo();
    else if (button == helpButton)
        openManual();
}

bool PluginEditor::keyPressed (const juce::KeyPress& key)
{
    // Keyboard navigation gets the key first; the shortcuts below see just what it leaves.
    if (keyboard->handleEditorKey (key))
        return true;

    // This is Ctrl on Windows and Linux and Cmd on macOS.
    const auto command = juce::ModifierKeys::commandModifier;
    const auto commandShift = command | juce::ModifierKeys::shiftModifier;

    // The modifiers must match exactly, so Ctrl+Shift+Z is not taken for undo. The 0 leaves the
    // typed character out of the comparison.
    if (key == juce::KeyPress ('z', command, 0))
    {
        valueTreeState.undoManager->undo();
        // The key counts as used even when there was nothing to undo, so it is not passed on.
        return true;
    }

    if (key == juce::KeyPress ('z', commandShift, 0) || key == juce::KeyPress ('y', command, 0))
    {
        valueTreeState.undoManager->redo();
        return true;
    }

    // Lets the key travel on to the parent components.
    return false;
}

// The dialogs must not be null, since they are used without a check. The previous ones are deleted
// here.
void PluginEditor::setPresetDialogs (std::unique_ptr<PresetDialogs> dialogs)
{
    presetDialogs = std::move (dialogs);
}

// No value from the dialog means that the user cancelled, and nothing changes. The preset selector
// learns of the file only after it has loaded.
void PluginEditor::loadPreset()
{
    const auto chosen = presetDialogs->chooseFileToLoad (audioProcessor.presetFolder);

    if (! chosen)
        return;

    const auto result = audioProcessor.loadPresetFile (*chosen);

    if (result.failed())
        presetDialogs->showProblem (juce::translate ("Preset not loaded"), result.getErrorMessage());
    else
        presetSelector->presetFileUsed (*chosen);
}

void PluginEditor::savePreset()
{
    const auto chosen = presetDialogs->chooseFileToSave (audioProcessor.presetFolder);

    if (! chosen)
        return;

    // Both dialogs list "*.xml": a name typed without an extension gets it, so that the
    // preset shows up in Load; the overwrite question is about the file really written.
    const auto file = PresetFiles::withPresetExtension (*chosen);

    // Asked after the extension is added: if "bass" is typed and bass.xml exists, the question
    // names bass.xml. Answering no ends the save without writing anything.
    if (file.exists() && ! presetDialogs->confirmOverwrite (file))
        return;

    const auto result = audioProcessor.savePresetFile (file);

    if (result.failed())
        presetDialogs->showProblem (juce::translate ("Preset not saved"), result.getErrorMessage());
    else
        presetSelector->presetFileUsed (file);
}

// Called whenever the editor or one of its parents is moved to another parent, so it may run
// several times. The two flags make the fitting happen once per editor, while the focus and the
// list are looked after each time.
void PluginEditor::parentHierarchyChanged()
{
    // The true includes the children, so focus is not taken away from a control that already has
    // it.
    if (isShowing() && ! hasKeyboardFocus (true))
        grabKeyboardFocus();

    // On a screen too small for the size kept (or for 100 %, with none kept), the largest
    // listed size that fits the display's usable area, as soon as the editor is on one (and
    // only then: an editor off screen has no display to ask); the state keeps what it had
    // until the user picks a size.
    if (auto* peer = getPeer(); peer != nullptr && ! screenFitted)
    {
        // Set before setScale(), so a call back into this method during the resize does not start
        // the fitting again.
        screenFitted = true;

        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (peer->getBounds()))
            if (const auto fitting = EditorScale::largestThatFits (scale, getLayoutBounds(), display->userArea); fitting != scale)
                setScale (fitting, false);
    }

    offerScalesThatFitTheScreen();

    // The application's window adds its title bar, frame and notice to the editor, and
    // places itself before it shows; once it has, it is made to fit its screen too.
    if (juce::JUCEApplicationBase::isStandaloneApp() && ! windowFitted)
    {
        // The cast gives null until the editor sits inside the application's window. windowFitted
        // then stays false and the next change of parent tries again.
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent()))
        {
            windowFitted = true;
            // Deferred to a later message, when the window has been put in place. Either component
            // may be deleted by then; a SafePointer turns null in that case and the call does
            // nothing.
            juce::MessageManager::callAsync ([editor = SafePointer<PluginEditor> (this), safeWindow = SafePointer<juce::DocumentWindow> (window)]
            {
                if (editor != nullptr && safeWindow != nullptr)
                    editor->fitWindowOnScreen (*safeWindow);
            });
        }
    }
}

// Clicks on the editor itself arrive here too, hence the check of where the event came from.
void PluginEditor::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent == scaleList)
        offerScalesThatFitTheScreen();
}

// The whole difference is put at the bottom and the right, whichever side it is really on: a
// window of 760 x 830 around an editor of 750 x 770 gives 60 and 10.
juce::BorderSize<int> PluginEditor::windowBorder() const
{
    // The application's own window adds its title bar, frame and notice; a host's window
    // adds what the editor cannot know of, and the editor alone is what must fit.
    if (auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent()); window != nullptr)
        return { 0, 0, window->getHeight() - getHeight(), window->getWidth() - getWidth() };

    return {};
}

void PluginEditor::offerScalesThatFitTheScreen()
{
    // Without a native window or a display there is nothing to measure, and the list stays as it
    // was.
    if (auto* peer = getPeer())
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (peer->getBounds()))
            offerScalesThatFit (display->userArea);
}

void PluginEditor::offerScalesThatFit (juce::Rectangle<int> usableArea)
{
    if (scaleList == nullptr)
        return;

    // Starts from the maximum and not from the current scale, so that sizes above the current one
    // are offered when they fit.
    const auto largest = EditorScale::largestThatFits (EditorScale::maximum, getLayoutBounds(), usableArea, windowBorder());

    // Item ids start at 1, as 0 means no selection in a juce::ComboBox, so the choice at index 0
    // is item 1.
    for (size_t i = 0; i < EditorScale::choicesInPercent.size(); ++i)
        scaleList->setItemEnabled ((int) i + 1, (float) EditorScale::choicesInPercent[i] / 100.0f <= largest);
}

// Shrinks the editor if its window is too large for the screen, then moves the window if it still
// reaches outside. A window that lies wholly inside is not touched.
void PluginEditor::fitWindowOnScreen (juce::DocumentWindow& window)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window.getScreenBounds());

    if (display == nullptr || display->userArea.contains (window.getScreenBounds()))
        return;

    const auto area = display->userArea;
    // Measured before setScale(), while window and editor sizes still belong together.
    const juce::BorderSize<int> around { 0, 0, window.getHeight() - getHeight(), window.getWidth() - getWidth() };

    // Not the user's choice, so it is not stored. The window's bounds are asked for again below
    // because this may change them.
    if (const auto fitting = EditorScale::largestThatFits (scale, getLayoutBounds(), area, around); fitting != scale)
        setScale (fitting, false);

    // Centred, as the window first opens, or kept where it was as far as the screen allows.
    if (! area.contains (window.getScreenBounds()))
        window.setBounds (area.withSizeKeepingCentre (window.getWidth(), window.getHeight()).constrainedWithin (area));
}

// Must run before setAccessibleTitles(), which reads the tooltips back.
void PluginEditor::setTooltips()
{
    // The controls bound to parameters have their parameter's description (attach());
    // these are the rest.
    const std::pair<juce::SettableTooltipClient*, const char*> tips[] {
        { loadButton, "Load the settings from a preset file" },
        { saveButton, "Save the settings as a preset file" },
        { undoButton, "Undo the last change (Ctrl+Z)" },
        { redoButton, "Redo the last undone change (Ctrl+Shift+Z or Ctrl+Y)" },
        { scaleList, "Size of the editor, 75 to 200 %; sizes larger than the screen are greyed" },
        { helpButton, "Open the manual in your web browser" },
    };

    for (const auto& [control, tip] : tips)
        control->setTooltip (juce::translate (tip));
}

// Gives the order that KeyboardNavigation is built with. A control added to the panel has to be
// added here too. The preset selector is a container, so its children are listed in its place.
std::vector<juce::Component*> PluginEditor::controlsInTabOrder() const
{
    // Group by group, as the eye reads them: the preset list in the header, then the groups
    // by their tops, left to right (Gain and Preset, Filter and Crush, Dry/Wet, the three
    // LFOs, the converter strip), and within each group its controls in reading order.
    std::vector<juce::Component*> order (presetSelector->getChildren().begin(), presetSelector->getChildren().end());
    order.push_back (helpButton);
    order.push_back (scaleList);

    // The element type is spelled out because the pointers are of different classes and share only
    // the base Component.
    for (auto* control : std::initializer_list<juce::Component*> {
             gainIn, gainOut,
             loadButton, saveButton, undoButton, redoButton,
             filterToggle, prePost, filterList, filterFrequency, filterQuality,
             rateSlider, qualitySlider,
             dryWet,
             lfoFreqFilter, lfoAmtFilter, filterWaveformList, lfoToggle1, syncList,
             lfoRateFreq, lfoRateAmt, rateWaveformList, lfoToggle2, syncList2,
             lfoQFreq, lfoQAmt, bitWaveformList, lfoToggle3, syncList3 })
        order.push_back (control);

    // The strip supplies pairs of control and title. The title is not needed here;
    // setAccessibleTitles() uses it.
    for (const auto& [control, title] : strip->controlsInTabOrder())
        order.push_back (control);

    return order;
}

void PluginEditor::setAccessibleTitles()
{
    // What a screen reader says for each control; its value it reads from the control.
    const std::pair<juce::Component*, const char*> titles[] {
        { gainIn, "Input gain" }, { gainOut, "Output gain" },
        { loadButton, "Load preset" }, { saveButton, "Save preset" }, { undoButton, "Undo" }, { redoButton, "Redo" },
        { filterToggle, "Filter on" }, { prePost, "Filter after the crusher" }, { filterList, "Filter type" },
        { filterFrequency, "Filter cutoff" }, { filterQuality, "Filter resonance" },
        { rateSlider, "Hold length" }, { qualitySlider, "Bit depth" }, { dryWet, "Dry/Wet" },
        { lfoFreqFilter, "Cutoff LFO speed" }, { lfoAmtFilter, "Cutoff LFO amount" }, { filterWaveformList, "Cutoff LFO waveform" },
        { lfoToggle1, "Cutoff LFO tempo sync" }, { syncList, "Cutoff LFO note value" },
        { lfoRateFreq, "Hold LFO speed" }, { lfoRateAmt, "Hold LFO amount" }, { rateWaveformList, "Hold LFO waveform" },
        { lfoToggle2, "Hold LFO tempo sync" }, { syncList2, "Hold LFO note value" },
        { lfoQFreq, "Bit depth LFO speed" }, { lfoQAmt, "Bit depth LFO amount" }, { bitWaveformList, "Bit depth LFO waveform" },
        { lfoToggle3, "Bit depth LFO tempo sync" }, { syncList3, "Bit depth LFO note value" },
        { scaleList, "Editor size" }, { helpButton, "Manual" },
    };

    const auto setTitle = [] (juce::Component* control, const char* title)
    {
        control->setTitle (juce::translate (title));

        // Controls with a tooltip also get it as their description; others keep just the title.
        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (control))
            control->setDescription (tip->getTooltip());
    };

    for (const auto& [control, title] : titles)
        setTitle (control, title);

    for (const auto& [control, title] : strip->controlsInTabOrder())
        setTitle (control, title);
}

//==============================================================================
// Runs inside every paint: the filter controls follow the filter switch, and each LFO's
// rate knob and note-value list follow its SYNC switch. Setters that change nothing cause
// no repaint, so this cannot drive itself.
void PluginEditor::updateDependentStates()
{
    const auto filterOn = filterToggle->getToggleState();

    prePost->setEnabled (filterOn);
    prePost->setColour (juce::Slider::thumbColourId, juce::Colour (filterOn ? orange : inactiveThumb));
    filterQuality->setEnabled (filterOn);
    filterFrequency->setEnabled (filterOn);

    // The items are disabled and not the list itself, so the list still opens with the filter off
    // but offers nothing to pick.
    for (int id = 1; id <= 3; ++id)
        filterList->setItemEnabled (id, filterOn);

    filterList->setColour (juce::ComboBox::backgroundColourId, juce::Colour (filterOn ? nearBlack : darkGrey));
    // Acts on the look, which belongs to this one knob, so other knobs keep their appearance.
    EditorControls::showKnobActive (looks[filterFrequencyKnob], filterOn);
    EditorControls::showKnobActive (looks[filterQualityKnob], filterOn);

    // The rate knob and the note value list of an LFO are opposites: with SYNC on the list is
    // usable and the knob is not, and the other way round with it off.
    const struct { juce::ToggleButton* toggle; juce::Slider* rateKnob; juce::ComboBox* noteValues; LookIndex look; } sections[] {
        { lfoToggle1, lfoFreqFilter, syncList, lfoFreqFilterKnob },
        { lfoToggle2, lfoRateFreq, syncList2, lfoRateFreqKnob },
        { lfoToggle3, lfoQFreq, syncList3, lfoQFreqKnob },
    };

    for (const auto& section : sections)
    {
        const auto synced = section.toggle->getToggleState();
        section.rateKnob->setEnabled (! synced);

        // The ids 1 to 9 are fixed here, so a change to the number of note values in
        // ChoiceTexts::noteValuesInEditor needs a change to this loop.
        for (int id = 1; id <= 9; ++id)
            section.noteValues->setItemEnabled (id, synced);

        section.noteValues->setColour (juce::ComboBox::backgroundColourId, juce::Colour (synced ? nearBlack : darkGrey));
        EditorControls::showKnobActive (looks[(size_t) section.look], ! synced);
    }

    // In Hz mode the rate comes from "Rate Hz"; in samples mode from the RATE knob.
    rateSlider->setEnabled (! strip->getConverterPage().isRateInHz());
    // The converter page handles its own controls, in the same pass so that both parts of the
    // panel stay in step.
    strip->getConverterPage().updateDependentStates();
}
