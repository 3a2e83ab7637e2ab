/*
 * Moves the processor's state blob between memory and a file as raw bytes, adding nothing of its
 * own.
 */
#include "editor/PresetFiles.h"

#include "processor/BitCrusherAudioProcessor.h"

void PresetFiles::load (BitCrusherAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock blob;
    file.loadFileAsData (blob);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    processor.presetFolder = file.getParentDirectory();
}

bool PresetFiles::save (BitCrusherAudioProcessor& processor, const juce::File& file)
{
    processor.presetFolder = file.getParentDirectory();

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    // The old file is replaced only once the new one is completely on disk.
    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream stream (temporary.getFile(), 16384);

        if (! stream.openedOk() || ! stream.write (blob.getData(), blob.getSize()))
            return false;

        // Writes are buffered, so a full disk may show up only here; the status is therefore read
        // after the flush.
        stream.flush();

        if (! stream.getStatus().wasOk())
            return false;
    }

    // The block above has closed the stream by now. A size mismatch skips the replacement.
    return temporary.getFile().getSize() == (juce::int64) blob.getSize()
        && temporary.overwriteTargetFileWithTemporary();
}
