#pragma once

#include "state/PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class BitCrusherAudioProcessor;

/**
    One click to a preset, and stepping through them while audio plays: a list of the
    factory presets under their categories and of the user's presets in the preset folder,
    with buttons for the previous and the next one.

    Choosing a preset loads it as the Load button does (the same state path; the undo
    history starts afresh). The list shows the name of the preset loaded last, whoever
    loaded it (this list, the Load button, the host's own preset menu, a reopened session),
    with " *" while a control differs from where that preset put it.
*/
class PresetSelector : public juce::Component,
                       private juce::Timer
{
public:
    explicit PresetSelector (BitCrusherAudioProcessor& processor);
    ~PresetSelector() override;

    /** Tells the selector that a preset file was loaded or saved elsewhere (the buttons). */
    void presetFileUsed (const juce::File& file);

    /** Called with a title and a message when a user preset cannot be loaded. */
    std::function<void (const juce::String&, const juce::String&)> onProblem;

    /** Colours of the list's text, arrow and outline, and of its background. */
    void setListColours (juce::Colour text, juce::Colour background);

    void resized() override;

private:
    class List;

    void timerCallback() override;
    void rebuildEntries();
    void choose (int entryIndex);
    void step (int delta);
    void showName();

    BitCrusherAudioProcessor& processor;
    std::unique_ptr<List> list;
    juce::TextButton previous { "<" }, next { ">" };
    std::vector<PresetLibrary::Entry> entries;
    int current = -1;
    juce::String lastShownName;
    bool lastShownModified = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSelector)
};
