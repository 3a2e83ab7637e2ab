#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/**
    Opens an audio file for the application to play or export, or says in a sentence why it
    cannot: missing or unreadable, not audio, more than two channels, no sample rate, or cut
    short (its header announces more than the file holds).
*/
class AudioFileOpener
{
public:
    struct Opened
    {
        std::unique_ptr<juce::AudioFormatReader> reader; // nullptr when the file cannot be used
        juce::String problem;                            // why not, for the user
    };

    /** Opens a file from disk. */
    static Opened open (const juce::File& file);

    /** Opens audio held in memory (the demo loop), which the reader keeps. */
    static Opened open (std::unique_ptr<juce::InputStream> stream, const juce::String& name);

    /** The wildcard of the files it reads, for file choosers ("*.wav;*.aif;..."). */
    static juce::String wildcard();

    /** The formats the app reads, registered once. Creating readers is thread-safe. */
    static juce::AudioFormatManager& formats();

private:
    static Opened check (std::unique_ptr<juce::AudioFormatReader> reader, const juce::String& name, const juce::File* file);
};
