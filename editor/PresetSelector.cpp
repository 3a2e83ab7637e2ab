/*
 * Offers factory presets and the preset folder's files in one list, with buttons to step through
 * them, and marks the name with " *" once a parameter differs from what was loaded. The list and
 * both buttons lead to choose(), which has the processor load the entry and, on success, snapshots
 * the parameter values through remember(). showName() compares the live values with that snapshot
 * to decide what the list shows. It sets the list without notification, so showing a name never
 * triggers a load.
 */
#include "editor/PresetSelector.h"

#include "processor/BitCrusherAudioProcessor.h"
#include "state/FactoryPresets.h"

/** The list, refreshed with the preset folder's files each time it opens. */
class PresetSelector::List : public juce::ComboBox
{
public:
    explicit List (PresetSelector& ownerToUse) : juce::ComboBox ("Preset List"), owner (ownerToUse) {}

    void showPopup() override
    {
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
        if (const auto id = list->getSelectedId(); id > 0)
            choose (id - 1);
    };

    rebuildEntries();

    // Open on the factory preset loaded last; if the controls are not where it put them,
    // the name shows as changed until another preset is loaded.
    const auto program = processor.getCurrentProgram();
    // Using the program number as an index into entries relies on the factory presets coming first
    // in the list, in bank order.
    current = program;
    remember (FactoryPresets::bank()[(size_t) program].name);
    // An empty snapshot differs in size from the parameter list, which isModified() reports as
    // changed.
    if (processor.getPresetState() != FactoryPresets::stateBlob (program, processor.parameters))
        loadedValues.clear();

    showName();
    startTimerHz (5);
}

PresetSelector::~PresetSelector() = default;

void PresetSelector::resized()
{
    auto area = getLocalBounds();
    list->setBounds (area.removeFromTop (24));
    area.removeFromTop (4);
    // At a width of 150 the left button gets 74, and the right one takes 74 of the remaining 76,
    // leaving a gap of 2.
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

        // A heading is added only when it changes, so entries of one category must be adjacent to
        // share one.
        if (heading != category)
        {
            list->addSectionHeading (heading);
            category = heading;
        }

        // IDs are the index plus one, because a ComboBox reserves 0 for "nothing selected".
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
        // The list already displays the entry the user picked, so the name of the preset still in
        // force is put back.
        showName();

        if (onProblem != nullptr)
            onProblem (juce::translate ("Preset not loaded"), result.getErrorMessage());

        return;
    }

    current = entryIndex;
    remember (entry.name);
    showName();
}

void PresetSelector::step (int delta)
{
    if (entries.empty())
        return;

    const auto count = (int) entries.size();
    // Adding count keeps the sum from going negative: with 10 entries, stepping back from 0 gives
    // (0 - 1 + 10) % 10 = 9. An unknown position (-1) counts as 0.
    choose (((current < 0 ? 0 : current) + delta + count) % count);
}

void PresetSelector::presetFileUsed (const juce::File& file)
{
    rebuildEntries();
    // Stays -1 when the file is not among the entries, and showName() then shows its name as plain
    // text.
    current = -1;

    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].file == file)
            current = (int) i;

    remember (file.getFileNameWithoutExtension());
    showName();
}

void PresetSelector::remember (const juce::String& name)
{
    currentName = name;
    loadedValues.clear();

    for (auto* parameter : processor.getParameters())
        loadedValues.push_back (parameter->getValue());
}

bool PresetSelector::isModified() const
{
    const auto& parameters = processor.getParameters();

    if ((int) loadedValues.size() != parameters.size())
        return true;

    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i]->getValue() != loadedValues[(size_t) i])
            return true;

    return false;
}

void PresetSelector::showName()
{
    lastShownModified = isModified();
    const auto text = currentName + (lastShownModified ? " *" : "");

    // Selecting the ID ticks the item in the popup. Changed presets are shown as free text
    // instead, so picking the same item again counts as a change and reloads it.
    if (! lastShownModified && juce::isPositiveAndBelow (current, (int) entries.size()) && entries[(size_t) current].name == currentName)
        list->setSelectedId (current + 1, juce::dontSendNotification);
    else
        list->setText (text, juce::dontSendNotification);
}

void PresetSelector::timerCallback()
{
    // Polling catches parameter changes from any source, and the list is touched only when the
    // changed state flips.
    if (isModified() != lastShownModified)
        showName();
}
