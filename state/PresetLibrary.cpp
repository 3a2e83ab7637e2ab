/*
 * Joins factory presets and preset files into one kind of entry, so that callers need not care
 * where a preset comes from. An entry from the listing or from a typed name goes to load, where
 * its factory index alone decides between building the blob and reading the file.
 */
#include "state/PresetLibrary.h"

#include "state/FactoryPresets.h"
#include "state/PresetFiles.h"

std::vector<PresetLibrary::Entry> PresetLibrary::entries (const juce::File& folder)
{
    std::vector<Entry> result;
    const auto& bank = FactoryPresets::bank();

    for (size_t i = 0; i < bank.size(); ++i)
        result.push_back ({ bank[i].name, bank[i].category, (int) i, {} });

    if (folder.isDirectory())
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false, "*.xml");
        // The directory search promises no order of its own.
        files.sort();

        for (const auto& file : files)
            result.push_back ({ file.getFileNameWithoutExtension(), {}, -1, file });
    }

    return result;
}

juce::Result PresetLibrary::resolve (const juce::String& nameOrFile, const juce::File& folder, Entry& entry)
{
    // An absolute path is taken as it is, ignoring the folder.
    const auto file = folder.getChildFile (nameOrFile);
    const auto factoryIndex = FactoryPresets::indexOf (nameOrFile);
    const auto looksLikeAFile = nameOrFile.containsChar ('/') || file.hasFileExtension ("xml");

    if (! file.existsAsFile() && factoryIndex >= 0)
    {
        const auto& preset = FactoryPresets::bank()[(size_t) factoryIndex];
        entry = { preset.name, preset.category, factoryIndex, {} };
        return juce::Result::ok();
    }

    if (file.existsAsFile() || looksLikeAFile)
    {
        // A missing "warm.xml" still resolves; load then fails with a message that names the file.
        entry = { file.getFileNameWithoutExtension(), {}, -1, file };
        return juce::Result::ok();
    }

    // A bare word that is neither is most likely a factory name mistyped.
    return juce::Result::fail ("no preset file or factory preset \"" + nameOrFile + "\"; closest factory presets: "
                               + FactoryPresets::closestNames (nameOrFile).joinIntoString (", "));
}

juce::Result PresetLibrary::load (const Entry& entry, juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& blob)
{
    if (entry.factoryIndex >= 0)
    {
        blob = FactoryPresets::stateBlob (entry.factoryIndex, parameters);
        return juce::Result::ok();
    }

    return PresetFiles::read (entry.file, blob);
}
