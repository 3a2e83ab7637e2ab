#pragma once

#include <juce_core/juce_core.h>

class BitCrusherAudioProcessor;

/**
    Preset files: exactly the processor's state blob, written and read whole.

    Both operations move the processor's preset folder to the file's folder, whether or not
    they succeed, so the next dialog opens there. Saving goes through a temporary file
    beside the target, so a failed save never destroys an existing preset.
*/
class PresetFiles
{
public:
    /** Reads the file and hands it to the processor; anything that is not a valid state
        blob is ignored and leaves every parameter and the undo history as they were. */
    static void load (BitCrusherAudioProcessor& processor, const juce::File& file);

    /** Writes the processor's state blob to the file; returns false, with any existing file
        left as it was, if it cannot be written completely. */
    static bool save (BitCrusherAudioProcessor& processor, const juce::File& file);
};
