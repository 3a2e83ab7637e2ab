#pragma once

#include "cli/RenderOptions.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <optional>

/**
    Renders a file through a state on a thread of its own, exactly as vozarezoza-render does
    with that state as its preset and its default options, while the app goes on playing. A
    file the renderer does not read (Ogg Vorbis) is decoded to a 32-bit float WAV first, and
    that is rendered.

    The result goes to a temporary file beside the output and replaces it only when complete:
    a cancelled or failed export leaves no partial file and the old output untouched.
*/
class FileExport : private juce::Thread
{
public:
    FileExport();
    ~FileExport() override;

    /** Starts an export of input (or of audio bytes, which are written to a temporary file
        first) to output; returns a problem when it cannot start. */
    juce::String start (const juce::File& input, const juce::MemoryBlock& inputBytes, const juce::File& output,
                        const juce::MemoryBlock& presetState, std::optional<RenderOptions::SampleFormat> format);

    /** Asks a running export to stop; it ends soon after, with nothing written. */
    void cancel()                                   { cancelled = true; }

    bool isRunning() const                          { return isThreadRunning() && ! finished.load(); }

    /** How far it has come, 0 to 1. */
    double getProgress() const;

    /** Once finished: empty for success, else why it failed ("cancelled" when it was). Taken
        once, on the message thread. */
    std::optional<juce::String> takeResult();

    /** Runs an export on the calling thread; returns empty or why it failed. */
    static juce::String render (const juce::File& input, const juce::File& output, const juce::MemoryBlock& presetState,
                                std::optional<RenderOptions::SampleFormat> format, std::atomic<juce::int64>& progress,
                                const std::atomic<bool>* cancelled);

private:
    void run() override;

    juce::File input, output;
    juce::MemoryBlock inputBytes, preset;
    std::optional<RenderOptions::SampleFormat> sampleFormat;
    std::atomic<juce::int64> progress { 0 }, total { 1 };
    std::atomic<bool> cancelled { false }, finished { false };
    std::mutex resultLock;
    std::optional<juce::String> result;
};
