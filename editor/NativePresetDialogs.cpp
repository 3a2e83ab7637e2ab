/*
 * Puts each preset question to the user and hands the answer back as a plain return value. A
 * cancelled file dialog gives an empty optional, so the caller can stop without mistaking it for a
 * chosen file.
 */
#include "editor/NativePresetDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

std::optional<juce::File> NativePresetDialogs::chooseFileToLoad (const juce::File& startFolder)
{
    juce::FileChooser chooser (juce::translate ("Select preset to load..."), startFolder, "*.xml", true);

    if (! chooser.browseForFileToOpen())
        return {};

    return chooser.getResult();
}

std::optional<juce::File> NativePresetDialogs::chooseFileToSave (const juce::File& startFolder)
{
    // No overwrite question here: the name may still get its extension, and the question
    // must be about the file actually written (confirmOverwrite).
    juce::FileChooser chooser (juce::translate ("Select save position..."), startFolder, "*.xml", true);

    if (! chooser.browseForFileToSave (false))
        return {};

    return chooser.getResult();
}

bool NativePresetDialogs::confirmOverwrite (const juce::File& file)
{
    // The file name goes in after the translation, so a translated text must keep the word FILE
    // where the name belongs. Only a click on Replace gives true; the caller must not write the
    // file on false.
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon,
                                               juce::translate ("Replace preset?"),
                                               juce::translate ("\"FILE\" already exists. Do you want to replace it?")
                                                   .replace ("FILE", file.getFileName()),
                                               juce::translate ("Replace"), juce::translate ("Cancel"));
}

void NativePresetDialogs::showProblem (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, message);
}
