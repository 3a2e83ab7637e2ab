#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/**
    Preset files: exactly one state blob, written and read whole.

    Saving goes through a temporary file beside the target, so a failed save never destroys
    an existing preset. A failure comes back as a message for the user that names the file
    and the reason.
*/
class PresetFiles
{
public:
    /** Reads the file's state blob; fails, naming the file, if it cannot be read or is not
        a vozareZOZA state blob. */
    static juce::Result read (const juce::File& file, juce::MemoryBlock& blob);

    /** Writes the blob as the file; fails, with any existing file left as it was, if it
        cannot be written completely. */
    static juce::Result write (const juce::File& file, const juce::MemoryBlock& blob);

    /** The file a Save writes for the name the user chose: ".xml" added to a name without
        an extension, any other name kept as typed. */
    static juce::File withPresetExtension (const juce::File& chosen);

    /** The folder where preset dialogs first open: the shared documents folder, or, where
        the user cannot write there, the user's documents folder, or else the home folder. */
    static juce::File defaultFolder();

    /** The first candidate that is a folder the predicate calls writable, else the last. */
    static juce::File firstWritableFolder (const juce::Array<juce::File>& candidates,
                                           const std::function<bool (const juce::File&)>& isWritable);
};
