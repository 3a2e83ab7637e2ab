#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/**
    The questions the preset buttons ask the user: which file to load, where to save, may
    an existing file be replaced, and the report of a failure. The editor asks them through
    this interface, so that tests can answer them.
*/
class PresetDialogs
{
public:
    virtual ~PresetDialogs() = default;

    /** Asks for an existing preset file to load; nothing when the user cancels. */
    virtual std::optional<juce::File> chooseFileToLoad (const juce::File& startFolder) = 0;

    /** Asks for a file name to save to; nothing when the user cancels. */
    virtual std::optional<juce::File> chooseFileToSave (const juce::File& startFolder) = 0;

    /** Asks whether an existing file may be replaced. */
    virtual bool confirmOverwrite (const juce::File& file) = 0;

    /** Tells the user that something did not work, and why. */
    virtual void showProblem (const juce::String& title, const juce::String& message) = 0;
};
