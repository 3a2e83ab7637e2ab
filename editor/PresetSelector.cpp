/*
 * Fills a combo box from the preset library and turns a pick or an arrow click into a load by the
 * processor. List picks and both buttons go through choose(), which loads the entry and then lets
 * showName() display what the processor reports. A timer compares that report with the last one
 * shown, so changes made elsewhere appear too. The index current tells apart entries that share a
 * name, and showName() looks it up again when the name no longer fits.
 */
#include "editor/PresetSelector.h"

#include "processor/BitCrusherAudioProcessor.h"

/** The list, refreshed with the preset folder's files each time it opens. */
class PresetSelector::List : public juce::ComboBox
{
public:
    explicit List (PresetSelector& ownerToUse) : juce::ComboBox ("Preset List"), owner (ownerToUse) {}

    void showPopup() override
    {
        // Must come first: the base class builds the popup from the items present at that moment.
        owner.rebuildEntries();
        juce::ComboBox::showPopup();
    }

private:
    PresetSelector& owner;
};

PresetSelector::PresetSelector (BitCrusherAudioProcessor& processorToUse)
    : processor (processorToUse),
      list (std::make_unique<List> (*this))
{
    setName ("Preset Selector");
    addAndMakeVisible (*list);
    addAndMakeVisible (previous);
    addAndMakeVisible (next);
    previous.setName ("previous preset button");
    next.setName ("next preset button");
    list->setTooltip (juce::translate ("Factory presets by category, and your presets in the preset folder"));
    previous.setTooltip (juce::translate ("Previous preset"));
    next.setTooltip (juce::translate ("Next preset"));
    list->setTitle (juce::translate ("Preset"));
    previous.setTitle (juce::translate ("Previous preset"));
    next.setTitle (juce::translate ("Next preset"));
    previous.onClick = [this] { step (-1); };
    next.onClick = [this] { step (1); };
    list->onChange = [this]
    {
        // An id of 0 means that no item is selected; real ids are the entry index plus one.
        if (const auto id = list->getSelectedId(); id > 0)
            choose (id - 1);
    };

    rebuildEntries();
    showName();
    startTimerHz (5);
}

// Defined here because destroying the unique_ptr needs the complete List, which the header only
// declares.
PresetSelector::~PresetSelector() = default;

void PresetSelector::resized()
{
    auto area = getLocalBounds();
    list->setBounds (area.removeFromTop (24));
    area.removeFromTop (4);
    // Leaves a gap between the buttons: at width 100 each gets 49 pixels, with 2 between them.
    previous.setBounds (area.removeFromLeft (area.getWidth() / 2 - 1));
    next.setBounds (area.removeFromRight (previous.getWidth()));
}

void PresetSelector::setListColours (juce::Colour text, juce::Colour background)
{
    for (const auto id : { juce::ComboBox::textColourId, juce::ComboBox::arrowColourId, juce::ComboBox::outlineColourId })
        list->setColour (id, text);

    list->setColour (juce::ComboBox::backgroundColourId, background);
}

void PresetSelector::rebuildEntries()
{
    entries = PresetLibrary::entries (processor.presetFolder);
    list->clear (juce::dontSendNotification);
    juce::String category;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto heading = entries[i].factoryIndex >= 0 ? entries[i].category : juce::translate ("Your presets");

        // Compares with the preceding entry only, so a category whose entries were not adjacent
        // would get its heading twice.
        if (heading != category)
        {
            list->addSectionHeading (heading);
            category = heading;
        }

        list->addItem (entries[i].name, (int) i + 1);
    }

    showName();
}

void PresetSelector::choose (int entryIndex)
{
    if (! juce::isPositiveAndBelow (entryIndex, (int) entries.size()))
        return;

    const auto entry = entries[(size_t) entryIndex];

    if (entry.factoryIndex >= 0)
    {
        processor.setCurrentProgram (entry.factoryIndex);
    }
    else if (const auto result = processor.loadPresetFile (entry.file); result.failed())
    {
        // The combo box already displays the failed pick; this puts back the name of the preset
        // the processor reports.
        showName();

        if (onProblem != nullptr)
            onProblem (juce::translate ("Preset not loaded"), result.getErrorMessage());

        return;
    }

    current = entryIndex;
    showName();
}

void PresetSelector::step (int delta)
{
    // With no entries the modulo below would divide by zero.
    if (entries.empty())
        return;

    const auto count = (int) entries.size();
    // Adding count keeps the left side from going negative: with 5 entries, stepping back from 0
    // gives (0 - 1 + 5) % 5 = 4.
    choose (((current < 0 ? 0 : current) + delta + count) % count);
}

void PresetSelector::presetFileUsed (const juce::File& file)
{
    rebuildEntries();
    current = -1;

    // Matching by file before showName() runs keeps an earlier entry of the same name from being
    // selected instead.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].file == file)
            current = (int) i;

    showName();
}

void PresetSelector::showName()
{
    lastShownName = processor.getLoadedPresetName();
    lastShownModified = processor.isLoadedPresetModified();

    // The entry of that name: the one chosen here last if it still is, else the first.
    const auto named = [this] (int i) { return juce::isPositiveAndBelow (i, (int) entries.size()) && entries[(size_t) i].name == lastShownName; };

    if (! named (current))
    {
        current = -1;

        for (int i = 0; i < (int) entries.size() && current < 0; ++i)
            if (named (i))
                current = i;
    }

    // Text ending in " *" normally matches no item, which clears the selection, so picking the
    // same preset again counts as a change and reloads it.
    if (! lastShownModified && current >= 0)
        list->setSelectedId (current + 1, juce::dontSendNotification);
    else
        list->setText (lastShownName + (lastShownModified ? " *" : ""), juce::dontSendNotification);
}

void PresetSelector::timerCallback()
{
    if (processor.isLoadedPresetModified() != lastShownModified || processor.getLoadedPresetName() != lastShownName)
        showName();
}
