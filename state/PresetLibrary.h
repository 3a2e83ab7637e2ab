#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/**
    Every preset a user can name: the factory bank and the preset files of a folder. The
    renderer's --preset, the editor's selector and the LV2 description all find presets and
    their state blobs here.
*/
class PresetLibrary
{
public:
    struct Entry
    {
        juce::String name;
        juce::String category;   // the factory category, or empty for a file
        int factoryIndex = -1;   // or -1 for a file
        juce::File file;
    };

    /** The factory bank in its order, then the ".xml" files of the folder by name. */
    static std::vector<Entry> entries (const juce::File& folder);

    /** What a preset name typed by a user means. A file of that name (relative to the
        folder) comes first, then a factory preset of that name (letter case ignored); a name
        that looks like a file (it has a "/" or ends in ".xml") means the file even if it is
        missing. Any other name fails, naming the closest factory presets. */
    static juce::Result resolve (const juce::String& nameOrFile, const juce::File& folder, Entry& entry);

    /** The state blob of an entry: a factory preset's as these parameters would save it, or a
        file's whole contents, checked to be a vozareZOZA state blob. */
    static juce::Result load (const Entry& entry, juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& blob);
};
