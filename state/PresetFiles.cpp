/*
 * Moves one state blob between memory and disk and turns each failure into a translated sentence
 * for the user. Both directions distrust the file system: reading parses what was loaded before
 * reporting success, and writing checks the stream and then the size on disk before the target is
 * touched. The folder helpers only choose a path and change nothing.
 */
#include "state/PresetFiles.h"

#include "state/StateBlob.h"

namespace
{
    juce::String quoted (const juce::File& file)
    {
        return "\"" + file.getFullPathName() + "\"";
    }
}

juce::Result PresetFiles::read (const juce::File& file, juce::MemoryBlock& blob)
{
    if (! file.existsAsFile() || ! file.loadFileAsData (blob))
        return juce::Result::fail (juce::translate ("FILE could not be read. Nothing was changed.").replace ("FILE", quoted (file)));

    // By now the blob already holds the rejected bytes, so a caller must look at the result before
    // using it.
    if (! StateBlob::isStateBlob (blob.getData(), (int) blob.getSize()))
        return juce::Result::fail (juce::translate ("FILE is not a vozareZOZA preset. Nothing was changed.").replace ("FILE", quoted (file)));

    return juce::Result::ok();
}

juce::Result PresetFiles::write (const juce::File& file, const juce::MemoryBlock& blob)
{
    const auto failure = [&file] (const juce::String& reason)
    {
        // The placeholders are filled after translation, so a translated sentence may put them in
        // another order.
        return juce::Result::fail (juce::translate ("FILE could not be saved: REASON. Any existing file was left as it was.")
                                       .replace ("FILE", quoted (file))
                                       .replace ("REASON", reason));
    };

    if (file.isDirectory())
        return failure (juce::translate ("it is a folder"));

    // A missing folder is reported, never created.
    if (! file.getParentDirectory().isDirectory())
        return failure (juce::translate ("the folder does not exist"));

    // The old file is replaced only once the new one is completely on disk.
    juce::TemporaryFile temporary (file);

    {
        // The enclosing scope closes the stream before the size is measured and the file is moved;
        // Windows may refuse to replace a file that is still open.
        juce::FileOutputStream stream (temporary.getFile(), 16384);

        if (! stream.openedOk())
            return failure (stream.getStatus().getErrorMessage());

        if (! stream.write (blob.getData(), blob.getSize()))
            return failure (juce::translate ("the disk may be full"));

        // The stream buffers up to 16384 bytes, so a successful write may not have reached the
        // disk yet. Flushing forces the bytes out, and the status then shows a late error.
        stream.flush();

        if (! stream.getStatus().wasOk())
            return failure (stream.getStatus().getErrorMessage());
    }

    if (temporary.getFile().getSize() != (juce::int64) blob.getSize())
        return failure (juce::translate ("the disk may be full"));

    if (! temporary.overwriteTargetFileWithTemporary())
        return failure (juce::translate ("the file could not be replaced"));

    return juce::Result::ok();
}

juce::File PresetFiles::withPresetExtension (const juce::File& chosen)
{
    // "Pad" becomes "Pad.xml", while "Pad.v2" already counts as having an extension and stays.
    return chosen.getFileExtension().isEmpty() ? chosen.withFileExtension ("xml") : chosen;
}

juce::File PresetFiles::defaultFolder()
{
    return firstWritableFolder ({ juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory),
                                  juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                  juce::File::getSpecialLocation (juce::File::userHomeDirectory) },
                                [] (const juce::File& folder) { return folder.hasWriteAccess(); });
}

juce::File PresetFiles::firstWritableFolder (const juce::Array<juce::File>& candidates,
                                             const std::function<bool (const juce::File&)>& isWritable)
{
    for (const auto& folder : candidates)
        if (folder.isDirectory() && isWritable (folder))
            return folder;

    // The fallback is not tested, so the caller may get a folder that is missing or read-only.
    return candidates.isEmpty() ? juce::File() : candidates.getLast();
}
