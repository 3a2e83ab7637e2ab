#pragma once

#include "editor/PresetDialogs.h"

/**
    The preset questions as the platform's file dialogs and the framework's message boxes,
    each shown modally: the call returns when the user has answered.
*/
class NativePresetDialogs : public PresetDialogs
{
public:
    std::optional<juce::File> chooseFileToLoad (const juce::File& startFolder) override;
    std::optional<juce::File> chooseFileToSave (const juce::File& startFolder) override;
    bool confirmOverwrite (const juce::File& file) override;
    void showProblem (const juce::String& title, const juce::String& message) override;
};
