#pragma once

#include "cli/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>

/**
    Runs the effect's processor over one audio file, as a host would: preset and settings
    first, one preparation, pre-roll, then consecutive blocks with the requested automation.

    The result goes to a temporary file beside the output and replaces the output only once
    complete, so a failed render leaves no partial file and an existing output untouched.
*/
class FileRenderer
{
public:
    /** Why a render failed, with the exit code it calls for. */
    struct Failure
    {
        int exitCode;
        juce::String message;
    };

    /** Prepares renders with the given options and optional preset blob (already checked). */
    FileRenderer (const RenderOptions& options, const juce::MemoryBlock& presetBlob);

    /** Renders input into output; adds the input samples done to progress as it goes and
        adds to warnings what the user should know of a render that still succeeds. Once
        cancelled is set (from any thread) the render stops, leaving the output untouched. */
    std::optional<Failure> render (const juce::File& input, const juce::File& output,
                                   std::atomic<juce::int64>& progress, juce::StringArray& warnings,
                                   const std::atomic<bool>* cancelled = nullptr) const;

    /** The message of a cancelled render. */
    static juce::String cancelledMessage() { return "cancelled"; }

    /** Returns the length in samples of an audio file, or 0 if it cannot be read. */
    static juce::int64 lengthOf (const juce::File& file);

    /** Returns the writer format for an output name (.wav, .aif, .aiff, .flac), or nullptr. */
    static juce::AudioFormat* formatForOutput (const juce::File& output);

    /** Returns the bit depth to write, or 0 when the format cannot store the sample format. */
    static int bitDepthFor (const juce::File& output, std::optional<RenderOptions::SampleFormat> format);

private:
    const RenderOptions& options;
    const juce::MemoryBlock& preset;
};
