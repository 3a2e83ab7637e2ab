#pragma once

#include "editor/EditorControls.h"
#include "editor/EditorStrip.h"
#include "editor/KeyboardNavigation.h"
#include "editor/ManualLocation.h"
#include "editor/Meter.h"
#include "editor/MyLookAndFeel.h"
#include "editor/NativePresetDialogs.h"
#include "editor/PresetSelector.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class AnalyserComponent;
class BitCrusherAudioProcessor;

/**
    The window's content, a 750 x 770 panel shown at 75 % to 200 %: background, ten titled groups,
    the knobs, sliders, lists and switches bound to the parameters, two level meters, the
    spectrum analyser, the preset and undo buttons.

    Every control is bound to its parameter through an attachment, so the editor holds no
    parameter values of its own. Which controls are usable follows the filter switch and the
    three SYNC switches; that pass runs at the end of every paint.
*/
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::ComboBox::Listener,
                     public juce::Button::Listener
{
public:
    /** Builds the editor for the processor and its parameter tree. */
    PluginEditor (BitCrusherAudioProcessor& owner, juce::AudioProcessorValueTreeState& state);

    /** Deletes attachments before controls, and controls before their looks. */
    ~PluginEditor() override;

    /** Draws the background, then brings the dependent controls in line with the switches. */
    void paint (juce::Graphics& g) override;

    /** Draws the ring around the control that has the keyboard focus. */
    void paintOverChildren (juce::Graphics& g) override;

    /** Places the analyser, and shows every child at the editor's scale. A size the editor
        did not choose (a host that sets one although the editor says it cannot be resized)
        gives way to the largest listed size that fits into it. */
    void resized() override;

    /** Does nothing: list choices reach the parameters through the attachments. */
    void comboBoxChanged (juce::ComboBox* comboBox) override;

    /** Serves the Load, Save, Undo and Redo buttons. */
    void buttonClicked (juce::Button* button) override;

    /** Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, one step each, as the buttons do; Tab
        and Shift+Tab go to the first and last control while the editor itself has the focus. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** Takes the keyboard focus as soon as the window shows, so that Ctrl+Z works before
        the first click. */
    void parentHierarchyChanged() override;

    /** Replaces the dialogs of the preset buttons (the platform's by default). */
    void setPresetDialogs (std::unique_ptr<PresetDialogs> dialogs);

    /** Replaces how the help button finds the manual (ManualLocation::find by default). */
    void setManualFinder (std::function<juce::File()> finder);

    /** Resizes the editor to the scale (the listed one at or below it), as the list does. A
        scale that is not the user's choice (one made to fit the screen) is not kept in the
        instance's state. */
    void setScale (float newScale, bool isUsersChoice = true);

    /** The scale the editor shows its layout at: 1 at its layout's size. */
    float getScale() const noexcept;

    /** The layout's own area: the editor's size at 100 %. */
    static juce::Rectangle<int> getLayoutBounds();

    /** The editor's size at a scale: the layout's, scaled and rounded to whole pixels. */
    static juce::Rectangle<int> sizeAt (float scale);

    /** Brings the size list up to date with the screen before it opens. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** Greys the listed sizes at which the editor (in the application's window, with that
        window around it) would not fit the usable area of a screen; the largest that fits,
        or the smallest listed on a screen too small for any, stays offered. */
    void offerScalesThatFit (juce::Rectangle<int> usableArea);

private:
    void fitWindowOnScreen (juce::DocumentWindow& window);
    void offerScalesThatFitTheScreen();
    juce::BorderSize<int> windowBorder() const;

    enum LookIndex
    {
        editorLook, qualityKnob, filterQualityKnob, filterFrequencyKnob, dryWetKnob,
        lfoFreqFilterKnob, lfoAmtFilterKnob, lfoRateFreqKnob, lfoRateAmtKnob, lfoQFreqKnob, lfoQAmtKnob,
        numLooks
    };

    void updateDependentStates();

    void loadPreset();
    void savePreset();
    void setTooltips();
    void setAccessibleTitles();
    void openManual();
    std::vector<juce::Component*> controlsInTabOrder() const;

    BitCrusherAudioProcessor& audioProcessor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    AnalyserComponent& analyser;

    std::array<MyLookAndFeel, numLooks> looks;

    // Every child but the analyser, in creation (and stacking) order; the pointers below
    // refer into it. After the looks, which must outlive the controls that use them.
    EditorControls controls { *this, valueTreeState, this, this };

    juce::Slider* gainIn = nullptr;
    juce::Slider* rateSlider = nullptr;
    juce::Slider* qualitySlider = nullptr;
    juce::Slider* gainOut = nullptr;
    juce::Slider* dryWet = nullptr;
    juce::Slider* prePost = nullptr;
    juce::Slider* filterQuality = nullptr;
    juce::Slider* filterFrequency = nullptr;
    juce::Slider* lfoFreqFilter = nullptr;
    juce::Slider* lfoAmtFilter = nullptr;
    juce::Slider* lfoRateFreq = nullptr;
    juce::Slider* lfoRateAmt = nullptr;
    juce::Slider* lfoQFreq = nullptr;
    juce::Slider* lfoQAmt = nullptr;
    juce::ComboBox* filterList = nullptr;
    juce::ComboBox* filterWaveformList = nullptr;
    juce::ComboBox* syncList = nullptr;
    juce::ComboBox* rateWaveformList = nullptr;
    juce::ComboBox* syncList2 = nullptr;
    juce::ComboBox* bitWaveformList = nullptr;
    juce::ComboBox* syncList3 = nullptr;
    juce::ToggleButton* filterToggle = nullptr;
    juce::ToggleButton* lfoToggle1 = nullptr;
    juce::ToggleButton* lfoToggle2 = nullptr;
    juce::ToggleButton* lfoToggle3 = nullptr;
    juce::ComboBox* scaleList = nullptr;
    juce::TextButton* loadButton = nullptr;
    juce::TextButton* saveButton = nullptr;
    juce::TextButton* undoButton = nullptr;
    juce::TextButton* redoButton = nullptr;
    juce::TextButton* helpButton = nullptr;
    Meter* gainInMeter = nullptr;
    Meter* gainOutMeter = nullptr;
    PresetSelector* presetSelector = nullptr;
    EditorStrip* strip = nullptr;

    juce::Image backgroundImage;
    float scale = 1.0f;
    bool scaleIsUsersChoice = true, screenFitted = false, windowFitted = false;
    std::unique_ptr<KeyboardNavigation> keyboard;

public:
    /** The size of the original layout, which the converter strip lies below. */
    static constexpr int layoutWidth = 750, layoutHeight = 650;

    /** The height of the strip below the original layout (the converter's and the
        follower's pages). */
    static constexpr int converterStripHeight = 120;

private:

    std::unique_ptr<PresetDialogs> presetDialogs { std::make_unique<NativePresetDialogs>() };
    std::function<juce::File()> findManual { &ManualLocation::find };
    // A window of its own, not a child: the editor's children are its layout.
    juce::TooltipWindow tooltipWindow { nullptr, 700 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
