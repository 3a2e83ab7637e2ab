#include "app/FileExport.h"

#include "cli/FileRenderer.h"

FileExport::FileExport() : juce::Thread ("export")
{
}

FileExport::~FileExport()
{
    cancel();
    stopThread (30000);
}

juce::String FileExport::render (const juce::File& inputFile, const juce::File& outputFile, const juce::MemoryBlock& presetState,
                                 std::optional<RenderOptions::SampleFormat> format, std::atomic<juce::int64>& progressDone,
                                 const std::atomic<bool>* cancel)
{
    if (FileRenderer::formatForOutput (outputFile) == nullptr)
        return "cannot tell the format of " + outputFile.getFileName().quoted() + ": use a .wav, .aiff or .flac name";

    if (FileRenderer::bitDepthFor (outputFile, format) == 0)
        return "float samples cannot be stored in " + outputFile.getFileExtension() + " files";

    if (inputFile == outputFile)
        return "the export would replace its own source file";

    // The renderer's defaults: the options a command line without any gives.
    RenderOptions options;
    options.sampleFormat = format;
    juce::StringArray warnings;
    const FileRenderer renderer (options, presetState);
    const auto failure = renderer.render (inputFile, outputFile, progressDone, warnings, cancel);
    return failure ? failure->message : juce::String();
}

juce::String FileExport::start (const juce::File& inputFile, const juce::MemoryBlock& bytes, const juce::File& outputFile,
                                const juce::MemoryBlock& presetState, std::optional<RenderOptions::SampleFormat> format)
{
    if (isThreadRunning() && ! finished.load())
        return "an export is running already";

    stopThread (1000);
    // Copied as new blocks: the framework's assignment of an empty block hands memcpy a null
    // pointer, which the sanitizers rightly object to.
    input = inputFile;
    inputBytes = juce::MemoryBlock (bytes);
    output = outputFile;
    preset = juce::MemoryBlock (presetState);
    sampleFormat = format;
    progress = 0;
    total = 1;
    cancelled = false;
    finished = false;

    {
        std::lock_guard lock (resultLock);
        result.reset();
    }

    startThread();
    return {};
}

double FileExport::getProgress() const
{
    return juce::jlimit (0.0, 1.0, (double) progress.load() / (double) juce::jmax ((juce::int64) 1, total.load()));
}

std::optional<juce::String> FileExport::takeResult()
{
    std::lock_guard lock (resultLock);
    return std::exchange (result, std::nullopt);
}

void FileExport::run()
{
    juce::String problem;
    std::unique_ptr<juce::TemporaryFile> source;
    auto from = input;

    // Audio held in memory (the demo loop) is rendered from a file of its own, removed after.
    if (inputBytes.getSize() > 0)
    {
        source = std::make_unique<juce::TemporaryFile> (".wav");
        from = source->getFile();

        if (! from.replaceWithData (inputBytes.getData(), inputBytes.getSize()))
            problem = "cannot write a temporary file in " + from.getParentDirectory().getFullPathName().quoted();
    }

    if (problem.isEmpty())
    {
        total = juce::jmax ((juce::int64) 1, FileRenderer::lengthOf (from));
        problem = render (from, output, preset, sampleFormat, progress, &cancelled);
    }

    {
        std::lock_guard lock (resultLock);
        result = problem;
    }

    finished = true;
}
