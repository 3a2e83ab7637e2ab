#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class BitCrusherAudioProcessor;

/**
    Preset files: exactly the processor's state blob, written and read whole.

    Both operations move the processor's preset folder to the file's folder, whether or not
    they succeed, so the next dialog opens there. Saving goes through a temporary file
    beside the target, so a failed save never destroys an existing preset. A failure comes
    back as a message for the user that names the file and the reason.
*/
class PresetFiles
{
public:
    /** Reads the file and hands it to the processor. A file that cannot be read or is not
        a vozareZOZA state blob changes no parameter and no undo history, and fails. */
    static juce::Result load (BitCrusherAudioProcessor& processor, const juce::File& file);

    /** Writes the processor's state blob to the file; fails, with any existing file left as
        it was, if it cannot be written completely. */
    static juce::Result save (BitCrusherAudioProcessor& processor, const juce::File& file);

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
